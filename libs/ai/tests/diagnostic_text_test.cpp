// The diagnostic text of one record of each wire family, as log lines show
// it: names and braces, long and bulky values cut, secrets masked.
#include <string>

#include <gtest/gtest.h>

#include "ai/message_content.h"
#include "ai/provider/anthropic/language_model/request.h"
#include "ai/provider/anthropic/language_model/response/response_stream.h"
#include "ai/provider/google_ai/language_model/response/response.h"
#include "ai/provider/ollama/chat_response.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/request.h"
#include "ai/provider/open_ai/language_model/chat_completions_api/response/stream_chunk.h"
#include "ai/provider/open_ai/language_model/responses_api/response_stream.h"
#include "ai/provider/open_ai/language_model/responses_api/tool.h"
#include "ai/provider/open_router/request.h"
#include "ai/provider/xresponse/response_error.h"
#include "xjson/codec.h"

namespace diagnostic_text_test {

namespace responses = ai::provider::open_ai::language_model::responses_api;
namespace chat = ai::provider::open_ai::language_model::chat_completions_api;
namespace anthropic = ai::provider::anthropic::language_model;

// A failed read is recorded without stopping the test and gives a default T, so T must be default
// constructible and later checks may fail as a consequence.
template <class T>
T read(std::string_view json) {
  auto r = xjson::from_str<T>(json);
  EXPECT_TRUE(r.ok()) << json << ": " << (r.ok() ? "" : r.error().display());
  return r.ok() ? std::move(r).value() : T {};
}

std::string long_text(char c, std::size_t n) { return std::string(n, c); }

TEST(DiagnosticText, MessageContent) {
  // The 97 letters are one more than the 96 a text shows, so exactly one is dropped and "..."
  // added. The link's URL has 120 characters and must still come out whole: the cut belongs to the
  // field, not to every string.
  ai::Content content = read<ai::Content>(
      R"([{"type":"text","text":")" + long_text('a', 97) +
      R"("},{"type":"file","path":"/f/a.png","name":"a.png","file_type":"PNG"},{"type":"link","url":"https://example.org/)" +
      long_text('u', 100) + R"(","content":"page"}])");
  content.push_part(ai::RemoteFilePart { ai::RemoteFile { "https://example.org/r.png" } });
  content.push_part(ai::Base64FilePart { ai::Base64File { long_text('Q', 200) } });
  content.push_part(ai::BytesFilePart { ai::BytesFile { { 1, 2, 3 } } });
  // The shown names are part of what is pinned and may differ from the C++ ones: a RemoteFile
  // prints as File, and the file type PNG as Png.
  EXPECT_EQ(xjson::to_debug(content),
            "Parts([Text { text: \"" + long_text('a', 96) +
                "...\" }, File { file: File { path: \"/f/a.png\", name: Some(\"a.png\"), file_type: Png } }, "
                "Link { link: Link { url: \"https://example.org/" +
                long_text('u', 100) +
                "\", content: \"page\" } }, RemoteFile { remote_file: File { url: \"https://example.org/r.png\" } }, "
                "Base64File { base64_file: Base64File { base64: \"" +
                long_text('Q', 96) + "...\" } }, BytesFile { bytes_file: BytesFile { bytes: \"...\" } }])");
  // The bytes never show, not even their number.
  EXPECT_EQ(xjson::to_debug(ai::BytesFile {}), xjson::to_debug(ai::BytesFile { { 7, 8, 9 } }));
}

TEST(DiagnosticText, OpenAiResponsesEventAndToolWithMaskedKey) {
  auto event = read<responses::ResponseStream>(
      R"({"type":"response.output_item.done","output_index":0,"sequence_number":3,"item":{"type":"image_generation_call","id":"ig","status":"completed","result":"iVBORw0KGgoAAAANSUhEUg"}})");
  std::string text = xjson::to_debug(event);
  // Image results have a much shorter limit than message text: 8 characters, then the dots.
  EXPECT_NE(text.find("item: ImageGenerationCall(ImageGenerationCall { id: \"ig\", status: Completed, "
                      "result: Some(\"iVBORw0K...\"), revised_prompt: None"),
            std::string::npos)
      << text;

  // This result is exactly 8 characters long, so it is shown whole and without dots; only a longer
  // one is cut.
  auto whole = read<responses::ResponseStream>(
      R"({"type":"response.output_item.added","output_index":0,"sequence_number":2,"item":{"type":"image_generation_call","id":"ig","status":"generating","result":"12345678"}})");
  EXPECT_NE(xjson::to_debug(whole).find("result: Some(\"12345678\")"), std::string::npos) << xjson::to_debug(whole);

  // The key is put in two places, the authorization member and a header value, and both must be
  // masked. The header's name stays readable.
  auto tool = read<responses::Tool>(
      R"({"type":"mcp","server_label":"docs","authorization":"sk-live-0123456789","headers":{"Authorization":"Bearer sk-live-0123456789"}})");
  std::string tool_text = xjson::to_debug(tool);
  EXPECT_EQ(tool_text.find("sk-live"), std::string::npos) << tool_text;
  EXPECT_NE(tool_text.find("authorization: Some(\"...\")"), std::string::npos) << tool_text;
  EXPECT_NE(tool_text.find("headers: Some({\"Authorization\": \"...\"})"), std::string::npos) << tool_text;
  // The multiline form is checked on its own, since masking must hold in both layouts.
  EXPECT_EQ(xjson::to_debug_multiline(tool).find("sk-live"), std::string::npos);
}

TEST(DiagnosticText, ChatCompletionsChunkAndRequest) {
  auto chunk = chat::response::deserialize_chat_completions_stream(
                   R"({"id":"c1","object":"chat.completion.chunk","created":1,"model":"m","choices":[{"index":0,"delta":{"role":"assistant","content":"Hi"},"finish_reason":null}]})")
                   .value();
  std::string text = xjson::to_debug(chunk);
  // rfind with position 0 can match only at the start, so this is a prefix test. The payload's
  // chunk alternative is shown wrapped in Ok(...).
  EXPECT_EQ(text.rfind("Ok(", 0), 0u) << text;
  EXPECT_NE(text.find("content: Some(\"Hi\")"), std::string::npos) << text;

  chat::GenericRequest request;
  request.model = "grok-4";
  request.messages.push_back(chat::UserMessage { chat::ChatContent(xstd::SharedString("Hi")) });
  request.stream = true;
  // The whole text is compared, so the order of the fields counts and unset options must appear as
  // None. A field added to the shown request changes this expectation.
  EXPECT_EQ(xjson::to_debug(request),
            "GenericRequest { model: \"grok-4\", messages: [User { content: Some(\"Hi\") }], reasoning_effort: None, "
            "stream: true, max_completion_tokens: None, temperature: None, presence_penalty: None, frequency_penalty: None, "
            "top_p: None, tools: None, tool_choice: None, parallel_tool_calls: None, response_format: None, stop: None, "
            "seed: None, logprobs: None, top_logprobs: None, stream_options: None }");
}

TEST(DiagnosticText, OpenRouterRequestCutsImageData) {
  // The prefix has 22 characters, so the 96 shown below are that prefix and 74 of the 4000
  // letters.
  std::string data_url = "data:image/png;base64," + long_text('A', 4000);
  auto request = read<ai::provider::open_router::Request>(
      R"({"model":"m","messages":[{"role":"user","content":[{"type":"image_url","image_url":")" + data_url +
      R"("}]}],"stream":true,"temperature":0.5,"usage":{"include":true}})");
  std::string text = xjson::to_debug(request);
  EXPECT_NE(text.find("Image { image_url: \"" + data_url.substr(0, 96) + "...\" }"), std::string::npos) << text;
  // The bound catches image data that slips in uncut anywhere else in the text: the URL alone is
  // over 4000 characters.
  EXPECT_LT(text.size(), 1000u);
}

TEST(DiagnosticText, AnthropicEventAndRequest) {
  auto event = anthropic::response::deserialize_anthropic_response_stream(
                   R"({"type":"content_block_start","index":1,"content_block":{"type":"thinking","thinking":"hmm","signature":")" +
                   long_text('S', 300) + R"("}})")
                   .value();
  // The signature is cut after 16 characters, while the thinking text beside it is short enough to
  // show in full.
  EXPECT_EQ(xjson::to_debug(event),
            "ContentBlockStart { index: 1, content_block: Thinking { thinking: \"hmm\", signature: \"" + long_text('S', 16) +
                "...\" } }");
  // Both sources carry 500 characters in a member named data, but their limits differ: base64 data
  // keeps 16 and plain text 96. The limit thus follows the kind of source, not the member's name.
  auto request = read<anthropic::Request>(
      R"({"model":"claude","messages":[{"role":"user","content":[{"type":"image","source":{"type":"base64","media_type":"image/png","data":")" +
      long_text('B', 500) +
      R"("}},{"type":"document","source":{"type":"text","media_type":"text/plain","data":")" + long_text('d', 500) +
      R"("}}]}],"max_tokens":10,"stream":true})");
  std::string text = xjson::to_debug(request);
  EXPECT_NE(text.find("Base64 { media_type: \"image/png\", data: \"" + long_text('B', 16) + "...\" }"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Text { media_type: \"text/plain\", data: \"" + long_text('d', 96) + "...\" }"), std::string::npos)
      << text;
}

TEST(DiagnosticText, ErrorAndOllamaRecords) {
  auto error = ai::provider::xresponse::deserialize_response_error(R"({"error":{"message":"bad \"key\"\n"}})").value();
  // The quotes and the newline inside the message are escaped again, so the record stays on one
  // line of the log.
  EXPECT_EQ(xjson::to_debug(error), "ResponseError { error: Error { message: \"bad \\\"key\\\"\\n\" } }");
  // Each level is indented by four spaces and each field ends in a comma, the last one too; only
  // the outermost brace has none. The newline in the message stays escaped here as well.
  EXPECT_EQ(xjson::to_debug_multiline(error),
            "ResponseError {\n"
            "    error: Error {\n"
            "        message: \"bad \\\"key\\\"\\n\",\n"
            "    },\n"
            "}");
  auto chat = ai::provider::ollama::read_chat_response(
                  R"({"model":"llama3","created_at":"t","message":{"role":"assistant","content":"Hi"},"done":false})")
                  .value();
  std::string text = xjson::to_debug(chat);
  EXPECT_EQ(text.rfind("ChatResponse { ", 0), 0u) << text;
  // A member missing from the JSON, here thinking, is shown as None and not left out.
  EXPECT_NE(text.find("message: Some(ChatResponseMessage { role: \"assistant\", content: \"Hi\", thinking: None })"),
            std::string::npos)
      << text;
}

namespace google = ai::provider::google_ai::language_model;

TEST(DiagnosticText, GoogleAiPartsWrapTheirRecordAndCutImageBytes) {
  std::string data = long_text('Q', 500);
  // The signature stands beside inlineData and not inside it, so it must land on the part while
  // the inner record's own stays None. Its 97 characters are one over the limit.
  auto response = read<google::response::Response>(
      R"({"candidates":[{"content":{"role":"model","parts":[{"text":"Hi","thoughtSignature":"s1"},)"
      R"({"inlineData":{"mimeType":"image/png","data":")" + data + R"("},"thoughtSignature":")" + long_text('S', 97) +
      R"("}]}}]})");
  std::string text = xjson::to_debug(response);
  // The name appears twice because the variant's alternative wraps a record of the same name.
  EXPECT_NE(text.find("TextPart(TextPart { text: \"Hi\", thought: None, thought_signature: Some(\"s1\") })"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("InlineDataPart(InlineDataPart { inline_data: InlineData { mime_type: \"image/png\", data: \"" +
                      data.substr(0, 96) + "...\", thought_signature: None }, thought_signature: Some(\"" +
                      long_text('S', 96) + "...\") })"),
            std::string::npos)
      << text;
  // No run of 97 data characters may occur anywhere, which also rules out a second, uncut copy
  // that the search above would miss.
  EXPECT_EQ(text.find(data.substr(0, 97)), std::string::npos);
}

}  // namespace diagnostic_text_test
