// The debug forms of the request records in the request log lines: fields
// in order, optional members as None or Some, catalogue models by their
// entry names, floats as 1.0 and 1e-5, texts escaped onto one line, and
// bulky values (images, documents) whole.
#include <gtest/gtest.h>

#include <functional>

#include "ai/provider/amazon_bedrock/language_model/request.h"
#include "ai/provider/anthropic/language_model/xrequest.h"
#include "ai/provider/chat_completions_stream.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/request.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/open_ai/language_model/responses_api/request.h"
#include "ai/provider/open_ai/language_model/responses_stream.h"
#include "ai/provider/open_router/request.h"
#include "stream_test_support.h"
#include "xjson/record.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace {

namespace cc = open_ai::language_model::chat_completions_api;

// Sets no models and uses the kind's name as the provider name. The port matters to the api_url
// check below, which expects this address with the chat path appended.
template <ProviderKind K>
Provider make_provider() {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(provider_kind_name(K)));
  record.api_url = "http://127.0.0.1:9";
  record.api_key = xstd::SharedString("sk-debug-secret");
  return Provider::make<K>(std::move(record));
}

// The message of the one line logged under `target` with `prefix`.
std::string line(const xlog::ScopedCapture& capture, std::string_view target, std::string_view prefix) {
  // The first match wins, so a prefix must be long enough to single out one line when a target
  // logs several with the same start.
  for (const auto& record : capture.records())
    if (record.target == target && record.message.starts_with(prefix)) return record.message;
  return "(none)";
}

// Sets the model id and nothing else, so the optional request members that a test does not fill
// are expected to print as None.
ThreadSettings settings_of(const char* model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

TEST(RequestDebugForms, ChatCompletionsRequestsPrintEveryFieldInOrder) {
  ThreadSettings s = settings_of("deepseek-chat");
  // The settings are not passed through unchanged: 0.35 is logged as 0.7 and the penalty 0.4 as
  // 0.7999999999999998, while top_p stays as it is and prints as 1e-5.
  s.temperature = 0.35;
  s.top_p = 0.00001;
  s.presence_penalty = 0.4;
  const std::vector<ContextMessage> context = { ContextMessage::user(Content(xstd::SharedString("line\n\"quoted\""))) };
  // Has to exist before the request is built, because the lines are written during that call and
  // read from the capture afterwards.
  xlog::ScopedCapture capture;
  ASSERT_TRUE(chat_completions_request(make_provider<ProviderKind::DeepSeek>(), s, context).ok());
  EXPECT_EQ(line(capture, "ai::provider::deep_seek::provider", "request="),
            "request=GenericRequest { model: DeepSeekChat, messages: [User { content: Some(\"line\\n\\\"quoted\\\"\") }], "
            "reasoning_effort: None, stream: true, max_completion_tokens: None, temperature: Some(0.7), "
            "presence_penalty: Some(0.7999999999999998), frequency_penalty: None, top_p: Some(1e-5), tools: None, "
            "tool_choice: None, parallel_tool_calls: None, response_format: None, stop: None, seed: None, logprobs: None, "
            "top_logprobs: None, stream_options: None }");
  EXPECT_EQ(line(capture, "ai::provider::deep_seek::provider", "api_url="), "api_url=http://127.0.0.1:9/v1/chat/completions");
  // The body itself carries the exact penalty.
  auto request = chat_completions_request(make_provider<ProviderKind::DeepSeek>(), s, context);
  // The comma at the end of the searched text matters: it proves that the number stops there, so
  // the body holds the same digits as the log line and not a rounded or longer form.
  EXPECT_NE(stream_test::run(request->body.read_to_string(http_client::kJsonAnswerBytes)).value().find(R"("presence_penalty":0.7999999999999998,)"),
            std::string::npos);

  xlog::ScopedCapture copilot;
  ASSERT_TRUE(chat_completions_request(make_provider<ProviderKind::GithubCopilot>(), settings_of("gpt-4o"), {}).ok());
  EXPECT_TRUE(line(copilot, "ai::provider::github_copilot::provider", "request=").starts_with(
      "request=GenericRequest { model: FourOmni, messages: [], reasoning_effort: None, stream: true,"));
  // The same request is logged a second time under the shared chat target, now as the JSON body.
  // There the model appears by its id, gpt-4o, and unset members are left out rather than shown as
  // None.
  EXPECT_EQ(line(copilot, "ai::provider::open_ai::language_model::chat_completions_api::xrequest", "request="),
            R"(request={"model":"gpt-4o","messages":[],"stream":true})");

  xlog::ScopedCapture lm_studio;
  ASSERT_TRUE(chat_completions_request(make_provider<ProviderKind::LMStudio>(), settings_of("qwen/qwen3-8b"), {}).ok());
  // This provider logs two lines under one target, both starting with "request=". The extra
  // character, G for the record form and { for the JSON form, picks the right one. The model has
  // no catalogue name here, so it prints as a quoted text.
  EXPECT_TRUE(line(lm_studio, "ai::provider::lm_studio::provider", "request=G").starts_with(
      "request=GenericRequest { model: \"qwen/qwen3-8b\", messages: [],"));
  EXPECT_EQ(line(lm_studio, "ai::provider::lm_studio::provider", "request={"), R"(request={"model":"qwen/qwen3-8b","messages":[],"stream":true})");

  // For these two kinds the line found under their own target is the JSON body, not the record
  // form.
  for (auto [kind, target] : { std::pair { ProviderKind::XAI, "ai::provider::x_ai::provider" },
                               std::pair { ProviderKind::Vercel, "ai::provider::vercel::provider" } }) {
    xlog::ScopedCapture plain;
    // The kind is a template argument of the factory, so the loop variable cannot be passed to it
    // and the choice is spelled out.
    const Provider provider = kind == ProviderKind::XAI ? make_provider<ProviderKind::XAI>() : make_provider<ProviderKind::Vercel>();
    ASSERT_TRUE(chat_completions_request(provider, settings_of(kind == ProviderKind::XAI ? "grok-4" : "VZeroOnePointFiveLarge"), {}).ok());
    EXPECT_TRUE(line(plain, target, "request=").starts_with("request={\"model\":")) << target;
  }
}

TEST(RequestDebugForms, OpenAIRequestsNameTheirModelByItsEntry) {
  xlog::ScopedCapture capture;
  ASSERT_TRUE(open_ai::language_model::responses_http_request(make_provider<ProviderKind::OpenAI>(), settings_of("gpt-4o"), {}).ok());
  // The line is printed on failure because starts_with alone would report just true or false.
  EXPECT_TRUE(line(capture, "ai::provider::open_ai::provider", "request=").starts_with("request=Request { model: FourOmni, input: "))
      << line(capture, "ai::provider::open_ai::provider", "request=");
}

TEST(RequestDebugForms, AttachmentsPrintWhole) {
  // Long enough that the ordinary debug form shortens it, as the last check of this test relies
  // on. A shorter text might be printed in full by both forms.
  const std::string base64(4000, 'Q');
  amazon_bedrock::language_model::Request bedrock;
  bedrock.model_id = "us.deepseek.r1-v1:0";
  amazon_bedrock::language_model::Message message;
  message.content.push_back(amazon_bedrock::language_model::DocumentContent {
      amazon_bedrock::language_model::DocumentBlock { amazon_bedrock::language_model::DocumentFormat::Pdf, "a.pdf",
                                                      { xstd::SharedString(base64) }, std::nullopt } });
  bedrock.messages.push_back(std::move(message));
  // The closing quote directly after the data is part of the search, so a text that was cut or
  // given a suffix would not match.
  EXPECT_NE(xjson::to_debug_whole(bedrock).find("bytes: \"" + base64 + "\""), std::string::npos);

  const std::vector<ContextMessage> context = {
      ContextMessage::user(Content(std::vector<Part> { Base64FilePart { Base64File { xstd::SharedString("iVBORw0KGgo" + base64) } } })) };
  xlog::ScopedCapture capture;
  // Makes sure the attachment became exactly one message, so a failed search below points to the
  // printing and not to a lost message.
  ASSERT_TRUE(anthropic::language_model::messages_request(settings_of("claude-3-haiku-20240307"), context).messages.size() == 1);
  const auto request = anthropic::language_model::messages_request(settings_of("claude-3-haiku-20240307"), context);
  EXPECT_NE(xjson::to_debug_whole(request).find("iVBORw0KGgo" + base64 + "\""), std::string::npos);
  // The cut form stays for every other log line.
  EXPECT_EQ(xjson::to_debug(request).find(base64), std::string::npos);
}

TEST(RequestDebugForms, ChatCompletionsToolsAndChoices) {
  cc::GenericRequest r;
  r.model = "m";
  // The members are positional: type, then name, description, parameters and strict. An empty JSON
  // value is still a value, so parameters prints as Null, whereas the missing description prints
  // as None.
  r.tools = std::vector<cc::Tool> { { "function", { "f", std::nullopt, xjson::Value(), true } } };
  // Naming a function selects the Specific variant, and both the variant and the record inside it
  // must appear in the output. The stop list on the next line likewise prints as Multiple, even
  // with a single text.
  r.tool_choice = cc::ToolChoice(cc::ToolChoiceSpecific { "function", { "f" } });
  r.stop = cc::Stop(std::vector<xstd::SharedString> { "END" });
  const std::string shown = xjson::to_debug(r);
  EXPECT_NE(shown.find(R"(tools: Some([Tool { type_: "function", function: FunctionDefinition { name: "f", description: None, parameters: Null, strict: Some(true) } }]))"),
            std::string::npos) << shown;
  EXPECT_NE(shown.find(R"(tool_choice: Some(Specific(ToolChoiceSpecific { type_: "function", function: FunctionChoice { name: "f" } })))"),
            std::string::npos) << shown;
  EXPECT_NE(shown.find(R"(stop: Some(Multiple(["END"])))"), std::string::npos) << shown;
}

// Whole request lines, one case per printing rule of the request records.
struct LineCase {
  const char* name;
  // A function rather than a finished text, so each request is built when its case is checked. The
  // lambdas may capture by reference because the table and the data they use live in the same test
  // body.
  std::function<std::string()> shown;
  std::string expected;
};

// The capture lives for this one call, so a case cannot pick up a line logged for an earlier case.
std::string logged_chat_line(const Provider& provider, const ThreadSettings& s, std::span<const ContextMessage> context,
                             std::string_view target) {
  xlog::ScopedCapture capture;
  // Differs from the "(none)" of line(), so a failure shows whether the request could not be built
  // or was built without the expected log line.
  if (!chat_completions_request(provider, s, context).ok()) return "(failed)";
  return line(capture, target, "request=");
}

TEST(RequestDebugForms, WholeLinesOfEachFamily) {
  namespace ra = open_ai::language_model::responses_api;
  namespace orr = open_router;
  // Shared by several cases to show how each family prints the same two turns: the text is Some in
  // chat completions, Text for Anthropic and Plain for OpenRouter.
  const std::vector<ContextMessage> turns = { ContextMessage::user(Content(xstd::SharedString("Hi"))),
                                              ContextMessage::assistant(Content(xstd::SharedString("Yo"))) };
  const LineCase cases[] = {
      { "chat messages hold optional text, the assistant no tool calls",
        [&] {
          ThreadSettings s = settings_of("deepseek-chat");
          // The system prompt is a setting and not a turn, yet it must come out as the first
          // message, ahead of the user's.
          s.system_prompt = xstd::SharedString("Be brief");
          return logged_chat_line(make_provider<ProviderKind::DeepSeek>(), s, turns, "ai::provider::deep_seek::provider");
        },
        "request=GenericRequest { model: DeepSeekChat, messages: [System { content: Some(\"Be brief\") }, "
        "User { content: Some(\"Hi\") }, Assistant { content: Some(\"Yo\") }], reasoning_effort: None, "
        "stream: true, max_completion_tokens: None, temperature: None, presence_penalty: None, frequency_penalty: None, "
        "top_p: None, tools: None, tool_choice: None, parallel_tool_calls: None, response_format: None, stop: None, "
        "seed: None, logprobs: None, top_logprobs: None, stream_options: None }" },
      { "texts keep combining marks and escape control and non-printable characters",
        [&] {
          const std::vector<ContextMessage> text = { ContextMessage::user(Content(xstd::SharedString("Cafe\xcc\x81\t\xe2\x80\x8b\\"))) };
          return logged_chat_line(make_provider<ProviderKind::LMStudio>(), settings_of("m"), text, "ai::provider::lm_studio::provider");
        },
        "request=GenericRequest { model: \"m\", messages: [User { content: Some(\"Cafe\xcc\x81\\t\\u{200b}\\\\\") }], "
        "reasoning_effort: None, stream: true, max_completion_tokens: None, temperature: None, presence_penalty: None, "
        "frequency_penalty: None, top_p: None, tools: None, tool_choice: None, parallel_tool_calls: None, "
        "response_format: None, stop: None, seed: None, logprobs: None, top_logprobs: None, stream_options: None }" },
      { "tool parameters print as JSON values with floats in the float form",
        [] {
          cc::GenericRequest r;
          r.model = "m";
          // Covers the three number shapes: 0.00005 turns into 5e-5, 2.0 keeps its fraction and
          // the integer 3 gets none.
          r.tools = std::vector<cc::Tool> { { "function", { "f", std::nullopt, xjson::parse(R"({"min":0.00005,"max":2.0,"n":3})").value(), std::nullopt } } };
          // Printed straight from a hand-built record, so stream has its default, false, where the
          // logged requests show true.
          return xjson::to_debug_whole(r);
        },
        "GenericRequest { model: \"m\", messages: [], reasoning_effort: None, stream: false, max_completion_tokens: None, "
        "temperature: None, presence_penalty: None, frequency_penalty: None, top_p: None, tools: Some([Tool { type_: "
        "\"function\", function: FunctionDefinition { name: \"f\", description: None, parameters: Object {\"min\": "
        "Number(5e-5), \"max\": Number(2.0), \"n\": Number(3)}, strict: None } }]), tool_choice: None, "
        "parallel_tool_calls: None, response_format: None, stop: None, seed: None, logprobs: None, top_logprobs: None, "
        "stream_options: None }" },
      { "Anthropic messages print as the variant of their role",
        [&] {
          // The settings give no token limit, but max_tokens still prints as 4096, without Some,
          // because this request always carries a number there.
          return xjson::to_debug_whole(anthropic::language_model::messages_request(settings_of("claude-3-haiku-20240307"), turns));
        },
        "Request { model: \"claude-3-haiku-20240307\", messages: [User { content: Text(\"Hi\") }, Assistant { content: "
        "Text(\"Yo\") }], max_tokens: 4096, stream: true, thinking: None, system: None, temperature: None, top_p: None, "
        "top_k: None, stop_sequences: None, speed: None, output_config: None }" },
      { "Bedrock cache points wrap their block, cache controls name their type",
        [] {
          namespace br = amazon_bedrock::language_model;
          // Both records are left at their defaults, which the expected text pins: role User,
          // cache type Default for the block and Ephemeral for the control.
          br::Message message;
          message.content.push_back(br::CachePointContent {});
          anthropic::language_model::CacheControl control;
          return xjson::to_debug_whole(message) + " | " + xjson::to_debug_whole(control);
        },
        "Message { role: User, content: [CachePoint(CachePointBlock { cache_point: CachePoint { cache_type: Default, "
        "ttl: None } })] } | CacheControl { cache_type: Ephemeral, ttl: None }" },
      { "OpenRouter's unset stop and tools are empty lists",
        [&] {
          ThreadSettings s = settings_of("openai/gpt-4o");
          // Logged as 1.0, so the value is not rescaled as it is for DeepSeek. The field is a
          // plain number and not an optional one: the hand-built requests in the next case print
          // 0.0.
          s.temperature = 1.0;
          return logged_chat_line(make_provider<ProviderKind::OpenRouter>(), s, turns, "ai::provider::open_router::provider");
        },
        "request=Request { model: \"openai/gpt-4o\", messages: [User { content: Plain(\"Hi\") }, Assistant { "
        "content: Some(Plain(\"Yo\")), tool_calls: [] }], stream: true, max_tokens: None, stop: [], temperature: 1.0, "
        "tool_choice: None, parallel_tool_calls: None, tools: [], reasoning: None, usage: Usage { include: false } }" },
      { "OpenRouter tools, tool choices and tool calls print as their variants",
        [] {
          orr::Request r;
          r.model = "m";
          // A message made of tool calls alone has no content, which must print as None and not as
          // an empty text.
          r.messages.push_back(orr::AssistantMessage { std::nullopt, { orr::ToolCall { "c1", orr::FunctionType::Function, { "f", "{}" } } } });
          // This tool leaves out description and parameters, while the one in the list below has
          // both, so the None and Some forms are each covered.
          r.tool_choice = orr::ToolChoice(orr::Tool { orr::FunctionType::Function, { "f", std::nullopt, std::nullopt } });
          r.tools = std::vector<orr::Tool> { orr::Tool { orr::FunctionType::Function, { "f", xstd::SharedString("d"), xjson::parse("{\"type\":\"object\"}").value() } } };
          std::string out = xjson::to_debug_whole(r);
          // A second request is needed because a request holds one tool choice. A mode prints
          // bare, as Some(Required), whereas a chosen tool is wrapped in Other.
          orr::Request mode;
          mode.model = "m";
          mode.tool_choice = orr::ToolChoice(orr::ToolChoiceMode::Required);
          return out + " | " + xjson::to_debug_whole(mode);
        },
        "Request { model: \"m\", messages: [Assistant { content: None, tool_calls: [ToolCall { id: \"c1\", "
        "content: Function { function: FunctionContent { name: \"f\", arguments: \"{}\" } } }] }], stream: false, "
        "max_tokens: None, stop: [], temperature: 0.0, tool_choice: Some(Other(Function { function: Function { "
        "name: \"f\", description: None, parameters: None } })), parallel_tool_calls: None, tools: [Function { "
        "function: Function { name: \"f\", description: Some(\"d\"), parameters: Some(Object {\"type\": "
        "String(\"object\")}) } }], reasoning: None, usage: Usage { include: false } } | "
        "Request { model: \"m\", messages: [], stream: false, max_tokens: None, stop: [], temperature: 0.0, "
        "tool_choice: Some(Required), parallel_tool_calls: None, tools: [], reasoning: None, usage: Usage { include: false } }" },
      { "Responses input text is a variant with its field, an earlier reply its text",
        [&] {
          xlog::ScopedCapture capture;
          ThreadSettings s = settings_of("gpt-4o");
          // Not done through logged_chat_line, since that helper builds chat completions requests.
          // Both returns must have the same type for the lambda to compile, hence the explicit
          // std::string around the literal.
          if (!open_ai::language_model::responses_http_request(make_provider<ProviderKind::OpenAI>(), s, turns).ok())
            return std::string("(failed)");
          // The expected line lists an ImageGeneration tool although this case sets none, so a
          // change to the tools added by default shows up here. The assistant turn prints as
          // AssistantInput, without the role and status of a user message.
          return line(capture, "ai::provider::open_ai::provider", "request=");
        },
        "request=Request { model: FourOmni, input: List([Message(InputMessage { role: User, content: [InputText { "
        "text: \"Hi\" }], status: None, phase: None }), Message(AssistantInput { content: \"Yo\" })]), include: None, "
        "instructions: None, max_output_tokens: None, "
        "metadata: None, parallel_tool_calls: None, previous_response_id: None, reasoning: None, service_tier: None, "
        "store: None, stream: Some(true), temperature: None, text: None, tool_choice: None, tools: Some([ImageGeneration("
        "ImageGeneration { action: None, background: None, input_fidelity: None, input_image_mask: None, model: None, "
        "moderation: None, output_compression: None, output_format: None, partial_images: None, quality: None, size: None "
        "})]), top_p: None, truncation: None, user: None, background: None, max_tool_calls: None, top_logprobs: None }" },
      { "Responses item references, tool outputs, screenshots and includes",
        [] {
          ra::Request r;
          r.model = open_ai::OpenAIModel::Gpt4o;
          std::vector<ra::InputListItem> items;
          // The two kinds of list item print differently: a reference becomes ItemRef with its id,
          // while the outputs below are wrapped in Item and then in their own variant name.
          items.emplace_back(ra::ItemReference { "msg_1" });
          // The output holds one part of each kind: text, image and file. An image part given just
          // a URL must still print its other members as None.
          items.emplace_back(ra::InputItem(ra::FunctionCallOutput {
              std::nullopt, std::nullopt, "call_1",
              ra::FunctionCallOutputValue(std::vector<ra::FunctionCallOutputPart> {
                  ra::InputText { "t" }, ra::FunctionCallOutputImage { std::nullopt, std::nullopt, xstd::SharedString("u") },
                  ra::InputFile { std::nullopt, xstd::SharedString("file_1"), std::nullopt, std::nullopt } }) }));
          // The screenshot kind takes the place of a record name in the output, so it prints as
          // ComputerScreenshot followed by the two optional members.
          items.emplace_back(ra::InputItem(ra::ComputerCallOutput {
              std::nullopt, std::nullopt, "call_2", ra::ComputerOutput { ra::ComputerOutputKind::ComputerScreenshot, xstd::SharedString("f"), std::nullopt },
              std::nullopt }));
          r.input = ra::Input(std::move(items));
          // Enum values print by their enumerator names, including the capital "URL", and not in
          // the form used in the JSON body.
          r.include = std::vector<ra::Include> { ra::Include::MessageInputImageURL, ra::Include::ComputerCallOutputOutputImageURL };
          return xjson::to_debug_whole(r);
        },
        "Request { model: FourOmni, input: List([ItemRef { id: \"msg_1\" }, Item(FunctionCallOutput(FunctionCallOutput { "
        "id: None, status: None, call_id: \"call_1\", output: Parts([InputText { text: \"t\" }, InputImage { detail: None, "
        "file_id: None, image_url: Some(\"u\") }, InputFile { file_data: None, file_id: Some(\"file_1\"), file_url: None, "
        "filename: None }]) })), Item(ComputerCallOutput(ComputerCallOutput { id: None, status: None, call_id: \"call_2\", "
        "output: ComputerScreenshot { file_id: Some(\"f\"), image_url: None }, acknowledged_safety_checks: None }))]), "
        "include: Some([MessageInputImageURL, ComputerCallOutputOutputImageURL]), instructions: None, max_output_tokens: None, "
        "metadata: None, parallel_tool_calls: None, previous_response_id: None, reasoning: None, service_tier: None, "
        "store: None, stream: None, temperature: None, text: None, tool_choice: None, tools: None, top_p: None, "
        "truncation: None, user: None, background: None, max_tool_calls: None, top_logprobs: None }" },
  };
  // An expectation rather than an assertion, so one wrong line does not hide the cases after it;
  // the name tells which rule failed.
  for (const LineCase& c : cases) EXPECT_EQ(c.shown(), c.expected) << c.name;
}

TEST(RequestDebugForms, ErrorRecords) {
  // The expected side is a raw string, so its backslashes are real characters: the quotes inside
  // the message must be escaped in the debug form.
  EXPECT_EQ(xjson::to_debug(cc::response::ResponseStringError { "say \"no\"" }), R"(ResponseStringError { error: "say \"no\"" })");
}

}  // namespace
}  // namespace ai::provider
