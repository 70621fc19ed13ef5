#pragma once
// Tool definitions of the Responses API, tagged by "type". Their written
// form is the request's: absent options are left out (a function tool's
// description is written as null).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "ai/provider/open_ai/language_model/responses_api/hosted_tools.h"
#include "xjson/value.h"

namespace ai::provider::open_ai::language_model::responses_api {

// The fields of a function tool.
struct ToolFunction {
  xstd::SharedString name;
  xjson::Value parameters;
  bool strict { false };
  std::optional<xstd::SharedString> description;
  bool operator==(const ToolFunction&) const = default;
};
XJSON_DECLARE_RECORD(ToolFunction);

struct CustomToolInputFormatText {
  bool operator==(const CustomToolInputFormatText&) const = default;
};

struct CustomToolInputFormatGrammar {
  GrammarSyntax syntax {};
  xstd::SharedString definition;
  bool operator==(const CustomToolInputFormatGrammar&) const = default;
};
XJSON_DECLARE_RECORD(CustomToolInputFormatGrammar);

// The form of a custom tool's input.
struct CustomToolInputFormat : std::variant<CustomToolInputFormatText, CustomToolInputFormatGrammar> {
  using variant::variant;
};
XJSON_DECLARE(CustomToolInputFormat);

// The fields of a custom tool.
struct ToolCustom {
  xstd::SharedString name;
  std::optional<xstd::SharedString> description;
  std::optional<CustomToolInputFormat> format;
  bool operator==(const ToolCustom&) const = default;
};
XJSON_DECLARE_RECORD(ToolCustom);

struct ShellTool {
  std::optional<ShellToolEnvironment> environment;
  bool operator==(const ShellTool&) const = default;
};
XJSON_DECLARE_RECORD(ShellTool);

struct ToolLocalShell {
  bool operator==(const ToolLocalShell&) const = default;
};

struct ToolApplyPatch {
  bool operator==(const ToolApplyPatch&) const = default;
};

// One tool definition, in this variant order (the index a numeric tag selects).
struct Tool
    : std::variant<ToolFunction, FileSearch, ComputerUse, WebSearch, WebSearchNonPreview, ImageGeneration, McpTool,
                   CodeInterpreterTool, ToolCustom, ToolLocalShell, ShellTool, ToolApplyPatch> {
  using variant::variant;
  Tool();
  Tool(const Tool&);
  Tool(Tool&&) noexcept;
  Tool& operator=(const Tool&);
  Tool& operator=(Tool&&) noexcept;
  ~Tool();
  friend bool operator==(const Tool& a, const Tool& b);
};
XJSON_DECLARE(Tool);

}  // namespace ai::provider::open_ai::language_model::responses_api
