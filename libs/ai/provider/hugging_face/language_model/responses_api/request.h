#pragma once
// The body of a Hugging Face Responses API request (POST "/v1/responses"):
// its own record with a free-text model id, written in declared order with
// unset members left out. The input, text and reasoning members are the
// OpenAI Responses dialect's own writers.
//
//   Request request;
//   request.model = "Qwen/Qwen3-32B";
//   request.input = std::vector<InputListItem> { InputListItem(input_message(MessageRole::User, content)) };
//   std::string body = serialize_request(request);
//   // {"model":"Qwen/Qwen3-32B","input":[{"type":"message",...}],"stream":true}

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/provider/open_ai/language_model/responses_api/request.h"
#include "xjson/codec.h"
#include "xjson/value.h"
#include "xstd/shared_string.h"

namespace ai::provider::hugging_face::language_model::responses_api {

namespace open_ai_responses = open_ai::language_model::responses_api;

// A function the model may call.
struct FunctionTool {
  xstd::SharedString type { "function" };
  xstd::SharedString name;
  std::optional<xstd::SharedString> description;
  xjson::Value parameters;
  bool operator==(const FunctionTool&) const = default;
};
XJSON_DECLARE_RECORD(FunctionTool);

struct ToolChoiceFunctionName {
  xstd::SharedString name;
  bool operator==(const ToolChoiceFunctionName&) const = default;
};
XJSON_DECLARE_RECORD(ToolChoiceFunctionName);

struct ToolChoiceFunction {
  xstd::SharedString type { "function" };
  ToolChoiceFunctionName function;
  bool operator==(const ToolChoiceFunction&) const = default;
};
XJSON_DECLARE_RECORD(ToolChoiceFunction);

// "auto", "none", "required", or one named function.
struct ToolChoice : std::variant<xstd::SharedString, ToolChoiceFunction> {
  using variant::variant;
};
XJSON_DECLARE(ToolChoice);

struct Request {
  xstd::SharedString model;
  open_ai_responses::Input input { std::vector<open_ai_responses::InputListItem> {} };
  bool stream { true };
  std::optional<double> temperature;
  std::optional<double> top_p;
  std::optional<std::int64_t> max_output_tokens;
  std::optional<open_ai_responses::TextConfig> text;
  std::optional<std::map<std::string, xstd::SharedString>> metadata;
  std::optional<xstd::SharedString> instructions;
  std::optional<std::vector<FunctionTool>> tools;
  std::optional<ToolChoice> tool_choice;
  std::optional<open_ai_responses::settings::Reasoning> reasoning;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// The request body; writing cannot fail.
std::string serialize_request(const Request& request);

}  // namespace ai::provider::hugging_face::language_model::responses_api
