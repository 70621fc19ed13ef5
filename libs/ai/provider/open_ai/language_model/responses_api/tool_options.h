#pragma once
// The option records of the Responses API tool definitions: MCP tool filters
// and approval rules, execution environments and their network policy, and
// the search filters.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"

namespace ai::provider::open_ai::language_model::responses_api {

// Selects MCP tools; a field that is none is left out when written.
struct McpToolFilter {
  std::optional<bool> read_only;
  std::optional<std::vector<xstd::SharedString>> tool_names;
  bool operator==(const McpToolFilter&) const = default;
};
XJSON_DECLARE_RECORD(McpToolFilter);

struct McpApprovalFilter {
  std::optional<McpToolFilter> always;
  std::optional<McpToolFilter> never;
  bool operator==(const McpApprovalFilter&) const = default;
};
XJSON_DECLARE_RECORD(McpApprovalFilter);

// Which MCP calls need approval: any text ("always", "never") or a filter.
struct McpRequireApproval : std::variant<xstd::SharedString, McpApprovalFilter> {
  using variant::variant;
};
XJSON_DECLARE(McpRequireApproval);

// Which MCP tools may be used: a list of names or a filter.
struct McpAllowedTools : std::variant<std::vector<xstd::SharedString>, McpToolFilter> {
  using variant::variant;
};
XJSON_DECLARE(McpAllowedTools);

// A named value for one domain; the diagnostic form never shows the value.
struct DomainSecret {
  xstd::SharedString domain;
  xstd::SharedString name;
  xstd::SharedString value;
  bool operator==(const DomainSecret&) const = default;
};
XJSON_DECLARE_RECORD(DomainSecret);

struct NetworkPolicyAllowlist {
  std::vector<xstd::SharedString> allowed_domains;
  std::optional<std::vector<DomainSecret>> domain_secrets;
  bool operator==(const NetworkPolicyAllowlist&) const = default;
};
XJSON_DECLARE_RECORD(NetworkPolicyAllowlist);

struct NetworkPolicyDisabled {
  bool operator==(const NetworkPolicyDisabled&) const = default;
};

// The network access of an automatic container, tagged by "type".
struct NetworkPolicy : std::variant<NetworkPolicyDisabled, NetworkPolicyAllowlist> {
  using variant::variant;
};
XJSON_DECLARE(NetworkPolicy);

struct ShellToolEnvironmentContainerAuto {
  std::optional<std::vector<xstd::SharedString>> file_ids;
  std::optional<ContainerMemoryLimit> memory_limit;
  std::optional<NetworkPolicy> network_policy;
  bool operator==(const ShellToolEnvironmentContainerAuto&) const = default;
};
XJSON_DECLARE_RECORD(ShellToolEnvironmentContainerAuto);

struct ShellToolEnvironmentContainerReference {
  xstd::SharedString container_id;
  bool operator==(const ShellToolEnvironmentContainerReference&) const = default;
};
XJSON_DECLARE_RECORD(ShellToolEnvironmentContainerReference);

struct ShellToolEnvironmentLocal {
  bool operator==(const ShellToolEnvironmentLocal&) const = default;
};

// Where the shell tool's commands run, tagged by "type".
struct ShellToolEnvironment
    : std::variant<ShellToolEnvironmentContainerAuto, ShellToolEnvironmentContainerReference,
                   ShellToolEnvironmentLocal> {
  using variant::variant;
};
XJSON_DECLARE(ShellToolEnvironment);

// An automatic container; its "type" is an ordinary text field, not a tag.
struct CodeInterpreterContainerAuto {
  xstd::SharedString container_type;  // JSON "type"
  std::optional<std::vector<xstd::SharedString>> file_ids;
  std::optional<ContainerMemoryLimit> memory_limit;
  std::optional<NetworkPolicy> network_policy;
  bool operator==(const CodeInterpreterContainerAuto&) const = default;
};
XJSON_DECLARE_RECORD(CodeInterpreterContainerAuto);

// Where the code interpreter runs: the id of a container, or an automatic one.
struct CodeInterpreterContainer : std::variant<xstd::SharedString, CodeInterpreterContainerAuto> {
  using variant::variant;
};
XJSON_DECLARE(CodeInterpreterContainer);

struct WebSearchFilters {
  std::optional<std::vector<xstd::SharedString>> allowed_domains;
  bool operator==(const WebSearchFilters&) const = default;
};
XJSON_DECLARE_RECORD(WebSearchFilters);

struct ComparisonFilterValue : std::variant<double, bool, xstd::SharedString, std::vector<xstd::SharedString>> {
  using variant::variant;
};
XJSON_DECLARE(ComparisonFilterValue);

// Compares one attribute; "type" is the operator, not a tag.
struct ComparisonFilter {
  xstd::SharedString key;
  ComparisonOperator type {};
  ComparisonFilterValue value {};
  bool operator==(const ComparisonFilter&) const = default;
};
XJSON_DECLARE_RECORD(ComparisonFilter);

struct FileSearchFilters;

// Joins filters, which may be compound themselves.
struct CompoundFilter {
  std::vector<FileSearchFilters> filters;
  CompoundOperator type {};
  bool operator==(const CompoundFilter&) const = default;
};
XJSON_DECLARE_RECORD(CompoundFilter);

// Which files a file search considers: a comparison, or a compound of filters.
struct FileSearchFilters : std::variant<ComparisonFilter, CompoundFilter> {
  using variant::variant;
};
XJSON_DECLARE(FileSearchFilters);

}  // namespace ai::provider::open_ai::language_model::responses_api
