#pragma once
// The body of a Responses API request (POST "/v1/responses"): compact JSON,
// members in declared order, every absent member left out.
//
//   Request request;
//   request.model = OpenAIModel::Gpt5;
//   request.input = Input(std::vector<InputListItem> { InputListItem(input_message(MessageRole::User, content)) });
//   request.stream = true;
//   std::string body = serialize_request(request);
//   // {"model":"gpt-5","input":[{"type":"message",...}],"stream":true}
//
// The input, text and reasoning members are written by their own codecs
// (xjson::write), which other requests of the same dialect reuse; the model
// is written as its catalogue id, never as free text.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/provider/open_ai/language_model/responses_api/input_item.h"
#include "ai/provider/open_ai/language_model/responses_api/settings/settings.h"
#include "ai/provider/open_ai/language_model/responses_api/tool.h"
#include "ai/provider/open_ai/language_model/responses_api/wire_enums.h"
#include "ai/provider/open_ai/models.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai {
// An OpenAI model reads from and writes as its catalogue id.
XJSON_DECLARE(OpenAIModel);
}  // namespace ai::provider::open_ai

namespace ai::provider::open_ai::language_model::responses_api {

enum class Include {
  FileSearchCallResults,
  WebSearchCallResults,
  WebSearchCallActionSources,
  MessageInputImageURL,
  ComputerCallOutputOutputImageURL,
  CodeInterpreterCallOutputs,
  ReasoningEncryptedContent,
  MessageOutputTextLogprobs,
};
XJSON_DECLARE_ENUM(Include);

// A reference to an earlier item by its id: {"type":"item_reference","id":..}.
struct ItemReference {
  xstd::SharedString id;
  bool operator==(const ItemReference&) const = default;
};
XJSON_DECLARE_RECORD(ItemReference);

// An earlier reply of the conversation as input:
// {"type":"message","role":"assistant","content":"..."}. A reply's turn
// takes output text only, never a user's input parts ("input_text" there is
// refused), so its text goes as one string. Only ever written.
struct AssistantInput {
  xstd::SharedString content;
  bool operator==(const AssistantInput&) const = default;
};

// One element of the input list: an input message, a reference, any input
// item, or an earlier reply. Messages and items are written with "type"
// first; reading never gives an earlier reply (it reads as an input message).
struct InputListItem : std::variant<InputMessage, ItemReference, InputItem, AssistantInput> {
  using variant::variant;
};
XJSON_DECLARE(InputListItem);

// The whole input: one text (written as a JSON string) or a list.
struct Input : std::variant<xstd::SharedString, std::vector<InputListItem>> {
  using variant::variant;
};
XJSON_DECLARE(Input);

struct Request {
  OpenAIModel model {};
  Input input;
  std::optional<std::vector<Include>> include;
  std::optional<xstd::SharedString> instructions;
  std::optional<std::int64_t> max_output_tokens;
  std::optional<std::map<std::string, xstd::SharedString>> metadata;
  std::optional<bool> parallel_tool_calls;
  std::optional<xstd::SharedString> previous_response_id;
  std::optional<settings::Reasoning> reasoning;
  std::optional<ServiceTier> service_tier;
  std::optional<bool> store;
  std::optional<bool> stream;
  std::optional<double> temperature;
  std::optional<TextConfig> text;
  std::optional<ToolChoice> tool_choice;
  std::optional<std::vector<Tool>> tools;
  std::optional<double> top_p;
  std::optional<Truncation> truncation;
  std::optional<xstd::SharedString> user;
  std::optional<bool> background;
  std::optional<std::uint64_t> max_tool_calls;
  std::optional<std::uint8_t> top_logprobs;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// The request body. Writing cannot fail: every member has a JSON form.
std::string serialize_request(const Request& request);

}  // namespace ai::provider::open_ai::language_model::responses_api
