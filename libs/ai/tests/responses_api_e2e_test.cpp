// OpenAI and Hugging Face replies end to end: a real HTTP server on
// 127.0.0.1 speaking the Responses API event stream, the real HTTP client,
// the requests and the decoders.

#include <gtest/gtest.h>

#include "ai/provider/hugging_face/language_model/responses_stream.h"
#include "ai/provider/open_ai/language_model/responses_stream.h"
#include "default-http-client/default_http_client.h"
#include "loopback_client.h"
#include "stream_test_support.h"
#include "testing/responses_server.h"

namespace ai::provider {
namespace responses_api_e2e_test {

using namespace std::chrono_literals;
using namespace stream_test;
using testing_support::responses_event;
using testing_support::ResponsesScript;
using testing_support::ResponsesServer;
using Stream = std::unique_ptr<xresponse::ProviderEventStream>;
using Items = std::vector<std::string>;

using ai::testing_loopback::make_client;

template <ProviderKind K>
Provider provider_at(const ResponsesServer& server, const char* id, const char* name, const char* key,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  Provider::Record<K> record;
  record.id = xstd::SharedString::from_static(id);
  record.name = xstd::SharedString::from_static(name);
  record.api_url = xstd::SharedString(server.base_url());
  record.api_key = xstd::SharedString::from_static(key);
  record.http_client = make_client(timeout);
  return Provider::make<K>(std::move(record));
}

Provider open_ai_at(const ResponsesServer& server) {
  return provider_at<ProviderKind::OpenAI>(server, "open-ai", "OpenAI", "sk-proj-loopback");
}
Provider hugging_face_at(const ResponsesServer& server) {
  return provider_at<ProviderKind::HuggingFace>(server, "hugging-face", "Hugging Face", "hf_loopback");
}

const std::vector<ContextMessage> kContext = {
  ContextMessage::user(ai::Content(xstd::SharedString("Draw a cat"))),
  ContextMessage::assistant(ai::Content(xstd::SharedString("Here it is.")), xstd::SharedString("resp_earlier")),
  ContextMessage::user(ai::Content(xstd::SharedString("Now say hi"))),
};

xstd::Result<Stream> start_open_ai(const ResponsesServer& server) {
  ThreadSettings settings;
  settings.model_id = "gpt-4o";
  settings.temperature = 0.5;
  return run(open_ai::language_model::request_responses_stream(open_ai_at(server), settings, kContext));
}

xstd::Result<Stream> start_hugging_face(const ResponsesServer& server) {
  ThreadSettings settings;
  settings.model_id = "Qwen/Qwen3-32B";
  settings.system_prompt = xstd::SharedString("Be brief.");
  return run(hugging_face::language_model::request_responses_stream(hugging_face_at(server), settings, kContext));
}

// A response record as the lifecycle events carry it.
std::string open_ai_response(std::string_view status, std::string_view error = "null", std::string_view usage = "null") {
  return std::string(R"("response":{"id":"resp_68af4a","object":"response","created_at":1756315696,"status":")") +
         std::string(status) + R"(","background":false,"error":)" + std::string(error) +
         R"(,"incomplete_details":null,"instructions":null,"max_output_tokens":null,)"
         R"("model":"gpt-4o-2024-08-06","output":[],"parallel_tool_calls":true,"previous_response_id":"resp_earlier",)"
         R"("reasoning":{"effort":null,"summary":null},"service_tier":"default","store":true,"temperature":1.0,)"
         R"("text":{"format":{"type":"text"},"verbosity":"medium"},"tool_choice":"auto",)"
         R"("tools":[{"type":"image_generation","background":"auto","moderation":"auto","output_compression":100,)"
         R"("output_format":"png","quality":"auto","size":"auto"}],"top_p":1.0,"truncation":"disabled","usage":)" +
         std::string(usage) + R"(,"user":null,"metadata":{}})";
}

const std::string kImage = std::string("iVBORw0KGgoAAAANSUhEUgAA") + std::string(30000, 'Q') + "==";

// A reply with an image and a text message, as the provider streams it.
std::vector<std::string> open_ai_reply() {
  return {
    responses_event("response.created", "{\"sequence_number\":0," + open_ai_response("in_progress") + "}"),
    responses_event("response.in_progress", "{\"sequence_number\":1," + open_ai_response("in_progress") + "}"),
    responses_event("response.output_item.added",
                    R"({"output_index":0,"item":{"id":"ig_1","type":"image_generation_call","status":"in_progress"},"sequence_number":2})"),
    responses_event("response.image_generation_call.in_progress", R"({"output_index":0,"item_id":"ig_1","sequence_number":3})"),
    responses_event("response.image_generation_call.generating", R"({"output_index":0,"item_id":"ig_1","sequence_number":4})"),
    responses_event("response.image_generation_call.partial_image",
                    R"({"output_index":0,"item_id":"ig_1","sequence_number":5,"partial_image_index":0,"partial_image_b64":")" +
                        kImage.substr(0, 4000) + R"("})"),
    responses_event("response.output_item.done",
                    R"({"output_index":0,"item":{"id":"ig_1","type":"image_generation_call","status":"completed",)"
                    R"("background":"opaque","output_format":"png","quality":"medium","result":")" + kImage +
                        R"(","revised_prompt":"A cat","size":"1024x1024"},"sequence_number":6})"),
    responses_event("response.output_item.added",
                    R"({"output_index":1,"item":{"id":"msg_1","type":"message","status":"in_progress","content":[],"role":"assistant"},"sequence_number":7})"),
    responses_event("response.content_part.added",
                    R"({"item_id":"msg_1","output_index":1,"content_index":0,"part":{"type":"output_text","annotations":[],"logprobs":[],"text":""},"sequence_number":8})"),
    responses_event("response.output_text.delta",
                    R"({"item_id":"msg_1","output_index":1,"content_index":0,"delta":"Hi","logprobs":[],"sequence_number":9})"),
    responses_event("response.output_text.delta",
                    R"({"item_id":"msg_1","output_index":1,"content_index":0,"delta":" there \ud83d\udc4b","logprobs":[],"sequence_number":10})"),
    responses_event("response.output_text.done",
                    R"({"item_id":"msg_1","output_index":1,"content_index":0,"text":"Hi there \ud83d\udc4b","logprobs":[],"sequence_number":11})"),
    responses_event("response.content_part.done",
                    R"({"item_id":"msg_1","output_index":1,"content_index":0,"part":{"type":"output_text","annotations":[],"logprobs":[],"text":"Hi there \ud83d\udc4b"},"sequence_number":12})"),
    responses_event("response.output_item.done",
                    R"({"output_index":1,"item":{"id":"msg_1","type":"message","status":"completed","content":[{"type":"output_text","annotations":[],"logprobs":[],"text":"Hi there \ud83d\udc4b"}],"role":"assistant"},"sequence_number":13})"),
    responses_event("response.completed",
                    "{\"sequence_number\":14," +
                        open_ai_response("completed", "null",
                                         R"({"input_tokens":312,"input_tokens_details":{"cached_tokens":0},"output_tokens":1070,)"
                                         R"("output_tokens_details":{"reasoning_tokens":0},"total_tokens":1382})") +
                        "}"),
  };
}

TEST(ResponsesEndToEnd, AnOpenAiReplyWithAnImageAndTextStreamsIntoEvents) {
  ResponsesServer server;
  auto script = ResponsesScript::stream(open_ai_reply());
  script.gap = 2ms;
  server.set_script(script);

  auto stream = start_open_ai(server);
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  std::vector<xresponse::Response> events;
  while (auto item = run(stream.value()->next())) {
    ASSERT_TRUE(item->ok()) << item->error().display();
    events.push_back(item->value());
  }
  Items described;
  for (const auto& event : events) described.push_back(describe(event));
  // The empty text of the added content part changes nothing and is not handed on.
  EXPECT_EQ(described, (Items { "id:resp_68af4a", "P:1", "T:Hi", "T: there \xf0\x9f\x91\x8b", "#1382" }));
  const auto* image = std::get_if<ai::Base64FilePart>(&events[1].content->parts()->front());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->base64_file.base64.view(), kImage);

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/v1/responses");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-proj-loopback");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body,
            R"({"model":"gpt-4o","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"Now say hi"}],)"
            R"("status":null}],"previous_response_id":"resp_earlier","stream":true,"temperature":1.0,)"
            R"("tools":[{"type":"image_generation"}]})");
}

std::string hf_created() {
  return responses_event("response.created",
                         R"({"response":{"id":"resp_9f2c","object":"response","created_at":1756315696,"status":"in_progress",)"
                         R"("model":"Qwen/Qwen3-32B","output":[],"error":null,"tools":[]},"sequence_number":0})");
}

std::string hf_delta(std::string_view text, int sequence) {
  return responses_event("response.output_text.delta", R"({"item_id":"msg_1","output_index":0,"content_index":0,"delta":")" +
                                                           std::string(text) + R"(","sequence_number":)" +
                                                           std::to_string(sequence) + "}");
}

std::string hf_completed(std::string_view error, std::string_view usage) {
  return responses_event("response.completed",
                         R"({"response":{"id":"resp_9f2c","object":"response","created_at":1756315696,"status":"completed",)"
                         R"("model":"Qwen/Qwen3-32B","error":)" + std::string(error) + R"(,"instructions":"Be brief.",)"
                         R"("output":[{"type":"message","id":"msg_1","role":"assistant","status":"completed",)"
                         R"("content":[{"type":"output_text","text":"Hi there","annotations":[]}]}],)"
                         R"("usage":)" + std::string(usage) + R"(},"sequence_number":9})");
}

std::vector<std::string> hugging_face_reply() {
  return {
    hf_created(),
    responses_event("response.in_progress", R"({"response":{"id":"resp_9f2c","status":"in_progress"},"sequence_number":1})"),
    responses_event("response.output_item.added",
                    R"({"output_index":0,"item":{"id":"rs_1","type":"reasoning","status":"in_progress","summary":[]},"sequence_number":2})"),
    responses_event("response.reasoning_text.delta",
                    R"({"item_id":"rs_1","output_index":0,"content_index":0,"delta":"The user greets.","sequence_number":3})"),
    responses_event("response.reasoning_text.done",
                    R"({"item_id":"rs_1","output_index":0,"content_index":0,"text":"The user greets.","sequence_number":4})"),
    responses_event("response.output_item.added",
                    R"({"output_index":1,"item":{"id":"msg_1","type":"message","role":"assistant","status":"in_progress","content":[]},"sequence_number":5})"),
    responses_event("response.content_part.added",
                    R"({"item_id":"msg_1","output_index":1,"content_index":0,"part":{"type":"output_text","text":"","annotations":[]},"sequence_number":6})"),
    hf_delta("Hi", 7),
    hf_delta(" there", 8),
    responses_event("response.output_item.done",
                    R"({"output_index":1,"item":{"id":"msg_1","type":"message","role":"assistant","status":"completed",)"
                    R"("content":[{"type":"output_text","text":"Hi there"}]},"sequence_number":9})"),
    hf_completed("null", R"({"input_tokens":25,"output_tokens":12,"total_tokens":37})"),
    "data: [DONE]\n\n",
  };
}

TEST(ResponsesEndToEnd, AHuggingFaceReplyStreamsIntoEvents) {
  ResponsesServer server;
  auto script = ResponsesScript::stream(hugging_face_reply());
  script.gap = 2ms;
  server.set_script(script);

  auto stream = start_hugging_face(server);
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  EXPECT_EQ(drain(*stream.value()), (Items { "id:resp_9f2c", "T:Hi", "T: there", "#37" }));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/responses");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer hf_loopback");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // The whole thread: the stored id means nothing to Hugging Face.
  EXPECT_EQ(requests[0].body,
            R"({"model":"Qwen/Qwen3-32B","input":[{"type":"message","role":"user","content":[{"type":"input_text",)"
            R"("text":"Draw a cat"}],"status":null},{"type":"message","role":"assistant","content":"Here it is."},)"
            R"({"type":"message","role":"user","content":[{"type":"input_text",)"
            R"("text":"Now say hi"}],"status":null}],"stream":true,"instructions":"Be brief."})");
}

TEST(ResponsesEndToEnd, AReplyStillArrivingPastTheClientsOverallLimitReachesItsEnd) {
  ResponsesServer server;
  auto script = ResponsesScript::stream(hugging_face_reply());
  script.gap = 60ms;  // 12 pieces: the reply takes over 700 ms
  server.set_script(script);
  ThreadSettings settings;
  settings.model_id = "Qwen/Qwen3-32B";
  auto provider = provider_at<ProviderKind::HuggingFace>(server, "hugging-face", "Hugging Face", "hf_loopback", 400ms);
  auto stream = run(hugging_face::language_model::request_responses_stream(provider, settings, kContext));
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  EXPECT_EQ(drain(*stream.value()), (Items { "id:resp_9f2c", "T:Hi", "T: there", "#37" }));
}

// Items until the first error, which ends the reply for the consumer.
Items until_error(xresponse::ProviderEventStream& stream) {
  Items seen;
  while (auto item = run(stream.next())) {
    seen.push_back(describe(*item));
    if (!item->ok()) break;
  }
  return seen;
}

TEST(ResponsesEndToEnd, AnOpenAiRefusalReachesTheReply) {
  ResponsesServer server;
  const char* part = R"("item_id":"msg_1","output_index":0,"content_index":0,"part":{"type":"refusal","refusal":)";
  server.set_script(ResponsesScript::stream({
      responses_event("response.created", "{\"sequence_number\":0," + open_ai_response("in_progress") + "}"),
      responses_event("response.content_part.added", std::string("{") + part + R"(""},"sequence_number":3})"),
      responses_event("response.refusal.delta", R"({"item_id":"msg_1","output_index":0,"content_index":0,"delta":"I can't","sequence_number":4})"),
      responses_event("response.refusal.done", R"({"item_id":"msg_1","output_index":0,"content_index":0,"refusal":"I can't help with that.","sequence_number":5})"),
      responses_event("response.content_part.done", std::string("{") + part + R"("I can't help with that."},"sequence_number":6})"),
      responses_event("response.completed", "{\"sequence_number\":7," + open_ai_response("completed") + "}"),
  }));
  auto stream = start_open_ai(server);
  ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
  EXPECT_EQ(drain(*stream.value()), (Items { "id:resp_68af4a", "T:I can't help with that." }));
}

TEST(ResponsesEndToEnd, ErrorsInTheStream) {
  ResponsesServer server;
  const std::string open_ai_delta = responses_event(
      "response.output_text.delta", R"({"item_id":"msg_1","output_index":0,"content_index":0,"delta":"par","sequence_number":3})");
  struct Case {
    const char* name;
    bool open_ai;
    std::vector<std::string> pieces;
    Items items;
  };
  const Case cases[] = {
    { "OpenAI error event", true,
      { open_ai_delta, responses_event("error", R"({"code":"server_error","message":"The server had an error while processing your request.","param":null,"sequence_number":4})") },
      { "T:par", "E:The server had an error while processing your request." } },
    { "OpenAI failed response", true,
      { open_ai_delta,
        responses_event("response.failed",
                        "{\"sequence_number\":4," +
                            open_ai_response("failed", R"({"code":"server_error","message":"Image generation failed"})") + "}") },
      { "T:par", "E:Image generation failed" } },
    { "OpenAI failed response with usage: its count, then the error", true,
      { open_ai_delta,
        responses_event("response.failed",
                        "{\"sequence_number\":4," +
                            open_ai_response("failed", R"({"code":"server_error","message":"Image generation failed"})",
                                             R"({"input_tokens":312,"input_tokens_details":{"cached_tokens":0},"output_tokens":8,)"
                                             R"("output_tokens_details":{"reasoning_tokens":0},"total_tokens":320})") +
                            "}") },
      { "T:par", "#320", "E:Image generation failed" } },
    { "OpenAI error body in the stream", true, { open_ai_delta, "data: {\"error\":{\"message\":\"Upstream unavailable\"}}\n\n" },
      { "T:par", "E:API error: Upstream unavailable" } },
    { "OpenAI event it does not know", true, { open_ai_delta, responses_event("response.output_audio.delta", R"({"delta":"AAA="})") },
      { "T:par", "E:API error: Invalid response format" } },
    { "Hugging Face failed event", false, { hf_created(), hf_delta("par", 1), responses_event("response.failed", R"({"sequence_number":2})") },
      { "id:resp_9f2c", "T:par", "E:HuggingFace Responses API stream failed" } },
    { "Hugging Face completed with an error", false,
      { hf_created(), hf_delta("par", 1), hf_completed(R"({"code":"upstream_error","message":"Provider returned 503"})", "null") },
      { "id:resp_9f2c", "T:par", "E:Provider returned 503" } },
    { "Hugging Face completed with an error and usage", false,
      { hf_created(), hf_delta("par", 1),
        hf_completed(R"({"code":"upstream_error","message":"Provider returned 503"})",
                     R"({"input_tokens":25,"output_tokens":1,"total_tokens":26})") },
      { "id:resp_9f2c", "T:par", "#26", "E:Provider returned 503" } },
    { "Hugging Face error body in the stream", false, { hf_delta("par", 1), "data: {\"error\":\"Model too busy\"}\n\n" },
      { "T:par", "E:API error: Model too busy" } },
  };
  for (const Case& c : cases) {
    server.set_script(ResponsesScript::stream(c.pieces));
    auto stream = c.open_ai ? start_open_ai(server) : start_hugging_face(server);
    ASSERT_TRUE(stream.ok()) << c.name << ": " << stream.error().display_chain();
    EXPECT_EQ(until_error(*stream.value()), c.items) << c.name;
  }
}

TEST(ResponsesEndToEnd, AFailureStatusGivesTheProvidersMessage) {
  ResponsesServer server;
  struct Case {
    bool open_ai;
    int status;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
    { true, 401,
      R"({"error":{"message":"Incorrect API key provided: sk-proj-****back.","type":"invalid_request_error","param":null,"code":"invalid_api_key"}})",
      "API error: Incorrect API key provided: sk-proj-****back." },
    { true, 429, R"({"error":{"message":"Rate limit reached","type":"requests","param":null,"code":"rate_limit_exceeded"}})",
      "API error: Rate limit reached" },
    { true, 500, "<html>oops</html>", "API error: 500 Internal Server Error" },
    { true, 400, R"({"error":"a text"})", "API error: 400 Bad Request" },
    { false, 400, R"({"error":"Model Qwen/Qwen3-32B is not supported by any provider you have enabled."})",
      "API error: Model Qwen/Qwen3-32B is not supported by any provider you have enabled." },
    // Hugging Face's error body holds a text; the object form is no error body there.
    { false, 429, R"({"error":{"message":"Too many requests, slow down"}})", "API error: 429 Too Many Requests" },
    { false, 503, "", "API error: 503 Service Unavailable" },
  };
  for (const Case& c : cases) {
    server.set_script(ResponsesScript::failure(c.status, c.body));
    auto stream = c.open_ai ? start_open_ai(server) : start_hugging_face(server);
    ASSERT_FALSE(stream.ok()) << c.status;
    EXPECT_EQ(stream.error().display(), c.error);
  }
}

TEST(ResponsesEndToEnd, ABodyCutInTheMiddleOfAnEvent) {
  ResponsesServer server;
  struct Case {
    bool open_ai;
    std::vector<std::string> pieces;
    Items before;
  };
  std::vector<std::string> open_ai_pieces = open_ai_reply();
  open_ai_pieces.resize(10);  // up to the first text delta
  open_ai_pieces.push_back("event: response.output_text.delta\ndata: {\"type\":\"response.output_text.delta\",\"item_id\":\"ms");
  std::vector<std::string> hf_pieces = hugging_face_reply();
  hf_pieces.resize(8);  // up to the first text delta
  hf_pieces.push_back("data: {\"type\":\"response.output_text.delta\",\"item_id\":\"msg_1\",\"delta\":\" th");
  const Case cases[] = {
    { true, open_ai_pieces, { "id:resp_68af4a", "P:1", "T:Hi" } },
    { false, hf_pieces, { "id:resp_9f2c", "T:Hi" } },
  };
  for (const Case& c : cases) {
    server.set_script(ResponsesScript::stream(c.pieces, ResponsesScript::End::Abort));
    auto stream = c.open_ai ? start_open_ai(server) : start_hugging_face(server);
    ASSERT_TRUE(stream.ok()) << stream.error().display_chain();
    Items items = drain(*stream.value());
    ASSERT_EQ(items.size(), c.before.size() + 1) << ::testing::PrintToString(items);
    EXPECT_EQ(Items(items.begin(), items.end() - 1), c.before);
    EXPECT_TRUE(items.back().starts_with("E:Unexpected error: ")) << items.back();
  }
}

TEST(ResponsesEndToEnd, NothingIsSentWithoutAKeyOrWithAnUnknownModel) {
  ResponsesServer server;
  server.set_script(ResponsesScript::stream(hugging_face_reply()));
  Provider open_ai_provider = open_ai_at(server);
  ThreadSettings settings;
  settings.model_id = "gpt-4o-turbo-max";
  auto unknown = run(open_ai::language_model::request_responses_stream(open_ai_provider, settings, kContext));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().display_chain(), "api request should be valid: model id should be valid");

  Provider keyless = hugging_face_at(server);
  keyless.record().api_key.reset();
  settings.model_id = "Qwen/Qwen3-32B";
  auto no_key = run(hugging_face::language_model::request_responses_stream(keyless, settings, kContext));
  ASSERT_FALSE(no_key.ok());
  EXPECT_EQ(no_key.error().display(), "Provide your Hugging Face API key in settings to continue");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace responses_api_e2e_test
}  // namespace ai::provider
