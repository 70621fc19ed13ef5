/*
 * Describes the JSON form of the options that tool definitions carry. Tagged unions cover the
 * network policy and the shell environment, while the untagged ones are recognised by the shape of
 * the value: an approval rule is text or an object, allowed tools are an array or an object, and
 * an interpreter container is an id text or an object. Both file search filters are objects, so
 * their fields tell them apart: {"type":"and","filters":[]} has no key or value and is a
 * CompoundFilter. Since "type" is an ordinary field in both, it cannot serve as a union tag.
 */
#include "ai/provider/open_ai/language_model/responses_api/tool_options.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

// Both fields may be none, and such a filter is written as {}. An empty tool_names list is not
// none, so it is still written as []. McpApprovalFilter nests this record under its own keys, as
// in {"never":{"tool_names":["search"]}}, and McpAllowedTools uses it directly as its object form.
XJSON_RECORD(McpToolFilter, "McpToolFilter",
             XJSON_FIELD(read_only).skip_if_none(),
             XJSON_FIELD(tool_names).skip_if_none())

XJSON_RECORD(McpApprovalFilter, "McpApprovalFilter",
             XJSON_FIELD(always).skip_if_none(),
             XJSON_FIELD(never).skip_if_none())

XJSON_UNTAGGED(McpRequireApproval, "McpRequireApproval",
               xjson::wraps("", "Simple"),
               xjson::wraps("", "Filter"))

XJSON_UNTAGGED(McpAllowedTools, "McpAllowedTools",
               xjson::wraps("", "Names"),
               xjson::wraps("", "Filter"))

XJSON_RECORD(DomainSecret, "DomainSecret",
             XJSON_FIELD(domain),
             XJSON_FIELD(name),
             XJSON_FIELD(value).debug_with(xjson::debug_masked))

XJSON_RECORD(NetworkPolicyAllowlist, "Allowlist",
             XJSON_FIELD(allowed_domains),
             XJSON_FIELD(domain_secrets).skip_if_none())

XJSON_TAGGED(NetworkPolicy, "NetworkPolicy", "type",
             xjson::unit("disabled", "Disabled"),
             xjson::fields("allowlist", "Allowlist"))

XJSON_RECORD(ShellToolEnvironmentContainerAuto, "ContainerAuto",
             XJSON_FIELD(file_ids).skip_if_none(),
             XJSON_FIELD(memory_limit).skip_if_none(),
             XJSON_FIELD(network_policy).skip_if_none())

XJSON_RECORD(ShellToolEnvironmentContainerReference, "ContainerReference",
             XJSON_FIELD(container_id))

XJSON_TAGGED(ShellToolEnvironment, "ShellToolEnvironment", "type",
             xjson::fields("container_auto", "ContainerAuto"),
             xjson::fields("container_reference", "ContainerReference"),
             xjson::unit("local", "Local"))

XJSON_RECORD(CodeInterpreterContainerAuto, "CodeInterpreterContainerAuto",
             XJSON_FIELD(container_type).rename("type"),
             XJSON_FIELD(file_ids).skip_if_none(),
             XJSON_FIELD(memory_limit).skip_if_none(),
             XJSON_FIELD(network_policy).skip_if_none())

XJSON_UNTAGGED(CodeInterpreterContainer, "CodeInterpreterContainer",
               xjson::wraps("", "Id"),
               xjson::wraps("", "Auto"))

XJSON_RECORD(WebSearchFilters, "WebSearchFilters",
             XJSON_FIELD(allowed_domains).skip_if_none())

XJSON_UNTAGGED(ComparisonFilterValue, "ComparisonFilterValue",
               xjson::wraps("", "Number"),
               xjson::wraps("", "Boolean"),
               xjson::wraps("", "SharedString"),
               xjson::wraps("", "StringArray"))

XJSON_RECORD(ComparisonFilter, "ComparisonFilter",
             XJSON_FIELD(key),
             XJSON_FIELD(type),
             XJSON_FIELD(value))

XJSON_RECORD(CompoundFilter, "CompoundFilter",
             XJSON_FIELD(filters),
             XJSON_FIELD(type))

XJSON_UNTAGGED(FileSearchFilters, "FileSearchFilters",
               xjson::wraps("", "Single"),
               xjson::wraps("", "Compound"))

}  // namespace ai::provider::open_ai::language_model::responses_api
