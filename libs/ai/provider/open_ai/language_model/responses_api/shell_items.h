/*
 * Holds the values exchanged when a model asks for commands to be run or files to be patched. A
 * ShellCall carries a ShellAction and perhaps an environment, and its ShellCallOutput answers with
 * one outcome and text pair per content entry. The local shell has its own call and action types,
 * and ApplyPatchCall wraps a single file operation. Alternatives are structs derived from
 * std::variant, so the usual std::visit and std::get_if work on them.
 */
#pragma once
// Shell, local shell and apply-patch call items.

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

struct PatchOperationCreateFile {
  xstd::SharedString path;
  xstd::SharedString diff;
  bool operator==(const PatchOperationCreateFile&) const = default;
};
XJSON_DECLARE_RECORD(PatchOperationCreateFile);

struct PatchOperationDeleteFile {
  xstd::SharedString path;
  bool operator==(const PatchOperationDeleteFile&) const = default;
};
XJSON_DECLARE_RECORD(PatchOperationDeleteFile);

struct PatchOperationUpdateFile {
  xstd::SharedString path;
  xstd::SharedString diff;
  bool operator==(const PatchOperationUpdateFile&) const = default;
};
XJSON_DECLARE_RECORD(PatchOperationUpdateFile);

// A default-built value is a create with a default path and diff, because that is the first
// alternative; there is no state for "no operation".
struct PatchOperation : std::variant<PatchOperationCreateFile, PatchOperationDeleteFile, PatchOperationUpdateFile> {
  using variant::variant;
};
XJSON_DECLARE(PatchOperation);

struct ApplyPatchCall {
  // May be none, and then the key is left out; call_id is the identifier that is always present.
  std::optional<xstd::SharedString> id;
  xstd::SharedString call_id;
  PatchOperation operation {};
  CallProgressStatus status {};
  bool operator==(const ApplyPatchCall&) const = default;
};
XJSON_DECLARE_RECORD(ApplyPatchCall);

struct ShellAction {
  // Each entry is a command of its own, in contrast to LocalShellAction::command.
  std::vector<xstd::SharedString> commands;
  std::optional<std::uint64_t> max_output_length;
  std::optional<std::uint64_t> timeout_ms;
  bool operator==(const ShellAction&) const = default;
};
XJSON_DECLARE_RECORD(ShellAction);

// Has no record declaration because it has no fields: ShellEnvironment writes it as its tag alone,
// {"type":"local"}.
struct ShellEnvironmentLocal {
  bool operator==(const ShellEnvironmentLocal&) const = default;
};

struct ShellEnvironmentContainerReference {
  xstd::SharedString container_id;
  bool operator==(const ShellEnvironmentContainerReference&) const = default;
};
XJSON_DECLARE_RECORD(ShellEnvironmentContainerReference);

// Where a shell call's commands run (not the tool definition's environment).
struct ShellEnvironment : std::variant<ShellEnvironmentLocal, ShellEnvironmentContainerReference> {
  using variant::variant;
};
XJSON_DECLARE(ShellEnvironment);

struct ShellCall {
  xstd::SharedString id;
  ShellAction action {};
  xstd::SharedString call_id;
  ItemStatus status {};
  // None means the call names no environment and the key is left out, which differs from an
  // explicit ShellEnvironmentLocal.
  std::optional<ShellEnvironment> environment;
  bool operator==(const ShellCall&) const = default;
};
XJSON_DECLARE_RECORD(ShellCall);

struct ShellOutcomeTimeout {
  bool operator==(const ShellOutcomeTimeout&) const = default;
};

struct ShellOutcomeExit {
  // Signed, so negative codes fit. The default of 0 reads as success, so set it whenever an exit
  // is built by hand.
  std::int64_t exit_code { 0 };
  bool operator==(const ShellOutcomeExit&) const = default;
};
XJSON_DECLARE_RECORD(ShellOutcomeExit);

// A timeout carries no exit code, so check which alternative is held before reading one. A
// default-built outcome is a timeout, not an exit with code 0.
struct ShellOutcome : std::variant<ShellOutcomeTimeout, ShellOutcomeExit> {
  using variant::variant;
};
XJSON_DECLARE(ShellOutcome);

struct ShellCallOutputContent {
  ShellOutcome outcome {};
  xstd::SharedString stderr;
  xstd::SharedString stdout;
  bool operator==(const ShellCallOutputContent&) const = default;
};
XJSON_DECLARE_RECORD(ShellCallOutputContent);

struct ShellCallOutput {
  xstd::SharedString id;
  // Repeats the call_id of the ShellCall being answered; id names this output item itself.
  xstd::SharedString call_id;
  ItemStatus status {};
  std::optional<std::uint64_t> max_output_length;
  std::vector<ShellCallOutputContent> output;
  bool operator==(const ShellCallOutput&) const = default;
};
XJSON_DECLARE_RECORD(ShellCallOutput);

// The command of a local shell call; its "type" is free text held in `action_type`.
struct LocalShellAction {
  // One command split into its arguments: "ls -l" is two entries here but a single entry in
  // ShellAction::commands.
  std::vector<xstd::SharedString> command;
  // None leaves the key out, while an empty map is still written as an empty object.
  std::optional<std::map<std::string, xstd::SharedString>> env;
  xstd::SharedString action_type;  // JSON "type"
  std::optional<std::uint64_t> timeout_ms;
  std::optional<xstd::SharedString> user;
  std::optional<xstd::SharedString> working_directory;
  bool operator==(const LocalShellAction&) const = default;
};
XJSON_DECLARE_RECORD(LocalShellAction);

struct LocalShellCall {
  xstd::SharedString id;
  LocalShellAction action {};
  xstd::SharedString call_id;
  // Optional here, though ShellCall requires its status.
  std::optional<ItemStatus> status;
  bool operator==(const LocalShellCall&) const = default;
};
XJSON_DECLARE_RECORD(LocalShellCall);

}  // namespace ai::provider::open_ai::language_model::responses_api
