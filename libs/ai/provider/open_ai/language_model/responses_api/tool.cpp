/*
 * Ties each tool definition to its JSON form and defines Tool's special members. The function,
 * custom and shell records are described here, and the closing table joins them with the hosted
 * tools under one "type" tag.
 */
#include "ai/provider/open_ai/language_model/responses_api/tool.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::language_model::responses_api {

XJSON_RECORD(ToolFunction, "Function",
             XJSON_FIELD(name),
             XJSON_FIELD(parameters),
             XJSON_FIELD(strict),
             XJSON_FIELD(description))

XJSON_RECORD(CustomToolInputFormatGrammar, "Grammar",
             XJSON_FIELD(syntax),
             XJSON_FIELD(definition))

XJSON_TAGGED(CustomToolInputFormat, "CustomToolInputFormat", "type",
             xjson::unit("text", "Text"),
             xjson::fields("grammar", "Grammar"))

XJSON_RECORD(ToolCustom, "Custom",
             XJSON_FIELD(name),
             XJSON_FIELD(description).skip_if_none(),
             XJSON_FIELD(format).skip_if_none())

XJSON_RECORD(ShellTool, "ShellTool",
             XJSON_FIELD(environment).skip_if_none())

Tool::Tool() = default;
// The inherited variant constructors do not include the default, copy and move ones, so Tool
// declares its own and they are defined here. The noexcept moves let a std::vector of tools move
// its elements when it grows.
Tool::Tool(const Tool&) = default;
Tool::Tool(Tool&&) noexcept = default;
Tool& Tool::operator=(const Tool&) = default;
Tool& Tool::operator=(Tool&&) noexcept = default;
Tool::~Tool() = default;
bool operator==(const Tool& a, const Tool& b) {
  // The casts select std::variant's comparison, which checks the held alternative and then its
  // value. Without them this operator would call itself without end.
  return static_cast<const Tool::variant&>(a) == static_cast<const Tool::variant&>(b);
}

// Entries must keep the order of Tool's variant: "local_shell" is index 9, "shell" 10 and
// "apply_patch" 11.
XJSON_TAGGED(Tool, "Tool", "type",
             xjson::fields("function", "Function"),
             xjson::wraps("file_search", "FileSearch"),
             xjson::wraps("computer_use_preview", "ComputerUse"),
             xjson::wraps("web_search_preview", "WebSearch"),
             xjson::wraps("web_search", "WebSearchNonPreview"),
             xjson::wraps("image_generation", "ImageGeneration"),
             xjson::wraps("mcp", "Mcp"),
             xjson::wraps("code_interpreter", "CodeInterpreter"),
             xjson::fields("custom", "Custom"),
             xjson::unit("local_shell", "LocalShell"),
             xjson::wraps("shell", "Shell"),
             xjson::unit("apply_patch", "ApplyPatch"))

}  // namespace ai::provider::open_ai::language_model::responses_api
