// A thread's settings and context as Responses API requests: the OpenAI body
// and the Hugging Face body, compared whole, and the HTTP requests around them.

#include <gtest/gtest.h>

#include "ai/provider/hugging_face/language_model/responses_api/xrequest.h"
#include "ai/provider/hugging_face/language_model/responses_stream.h"
#include "ai/provider/open_ai/language_model/responses_api/xrequest.h"
#include "ai/provider/open_ai/language_model/responses_stream.h"
#include "xlog/xlog.h"

namespace ai::provider {
namespace responses_api_thread_request_test {

namespace oa = open_ai::language_model::responses_api;
namespace hf = hugging_face::language_model::responses_api;
using open_ai::OpenAIModel;

ContextMessage user(std::string_view text) { return ContextMessage::user(ai::Content(xstd::SharedString(std::string(text)))); }
ContextMessage assistant(std::string_view text) {
  return ContextMessage::assistant(ai::Content(xstd::SharedString(std::string(text))));
}

// Shared by several tests. The one reply has no stored id, so an OpenAI body built from this
// thread holds all three messages and no previous_response_id.
const std::vector<ContextMessage> kThreeTurns = { user("Hi"), assistant("Hello!"), user("What is 2+2?") };

// Sets only the model id. The rest keeps its defaults, so members such as instructions and
// temperature stay out of the body unless a test sets them.
ThreadSettings settings_for(std::string_view model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

// The model name in the body comes from the enum value, not from the settings. The result is
// serialized text, so each comparison also fixes the order of the members.
std::string open_ai_body(OpenAIModel model, const ThreadSettings& settings, const std::vector<ContextMessage>& context,
                         const oa::ResponsesOptions& options = {}) {
  return oa::serialize_request(oa::responses_request(model, settings, context, options));
}

// Keeps nullopt and an empty id apart, since a message can hold either one and both must count as
// having no stored reply.
ContextMessage reply(std::string_view text, std::optional<std::string_view> id) {
  std::optional<xstd::SharedString> stored;
  if (id) stored = xstd::SharedString(std::string(*id));
  return ContextMessage::assistant(ai::Content(xstd::SharedString(std::string(text))), stored);
}

// The input items of the three-turn thread, as written.
constexpr const char* kHi = R"({"type":"message","role":"user","content":[{"type":"input_text","text":"Hi"}],"status":null})";
// An assistant item carries its text as a plain string and has no status, while a user item has a
// list of parts and a null status.
constexpr const char* kHello = R"({"type":"message","role":"assistant","content":"Hello!"})";
constexpr const char* kSum = R"({"type":"message","role":"user","content":[{"type":"input_text","text":"What is 2+2?"}],"status":null})";

// The rule looks back for the newest assistant reply with a non-empty id. If there is one, its id
// goes out as previous_response_id with only the messages after it; if there is none, the whole
// thread goes out without that member.
TEST(OpenAiResponsesThreadRequest, TheTurnsAfterTheNewestStoredReplyGoOut) {
  struct Case {
    const char* name;
    std::vector<ContextMessage> context;
    std::string body;
  };
  const std::string head = R"({"model":"o3","input":[)";
  // In the fourth row the newest reply has an empty id, so the search goes on to "b" with resp_1.
  // Of the five messages "a" and "b" are dropped, and the last three are sent with that id.
  const Case cases[] = {
      { "a stored reply: the newest message and its id", { user("Hi"), reply("Hello!", "resp_68af"), user("What is 2+2?") },
        head + kSum + R"(],"previous_response_id":"resp_68af","stream":true,"tools":[]})" },
      { "a reply without an id: the whole thread", kThreeTurns,
        head + kHi + "," + kHello + "," + kSum + R"(],"stream":true,"tools":[]})" },
      { "an empty stored id counts as none", { user("Hi"), reply("Hello!", ""), user("What is 2+2?") },
        head + kHi + "," + kHello + "," + kSum + R"(],"stream":true,"tools":[]})" },
      { "an empty stored id is passed over", { user("a"), reply("b", "resp_1"), user("Hi"), reply("Hello!", ""), user("What is 2+2?") },
        head + kHi + "," + kHello + "," + kSum + R"(],"previous_response_id":"resp_1","stream":true,"tools":[]})" },
      { "a failed newest reply: everything after the stored one",
        { user("a"), reply("b", "resp_1"), user("Hi"), reply("Hello!", std::nullopt), user("What is 2+2?") },
        head + kHi + "," + kHello + "," + kSum + R"(],"previous_response_id":"resp_1","stream":true,"tools":[]})" },
      { "a reply as the newest message keeps its role", { user("Hi"), reply("Hello!", std::nullopt) },
        head + kHi + "," + kHello + R"(],"stream":true,"tools":[]})" },
      { "no messages", {}, R"({"model":"o3","input":[],"stream":true,"tools":[]})" },
  };
  for (const Case& c : cases) EXPECT_EQ(open_ai_body(OpenAIModel::O3, settings_for("o3"), c.context), c.body) << c.name;
}

// Text parts are joined by a blank line and the image between them leaves no trace. The reply has
// no stored id, since one with an id would itself stay out of the input.
TEST(OpenAiResponsesThreadRequest, AReplysTextGoesAsOneStringWithoutItsImages) {
  const ContextMessage drawn = ContextMessage::assistant(
      ai::Content(std::vector<ai::Part> { ai::Part::text("Here \"it\" is."), ai::Base64FilePart { ai::Base64File { xstd::SharedString("iVBORw0KGgo=") } },
                                          ai::Part::text("Anything else?") }));
  EXPECT_EQ(open_ai_body(OpenAIModel::O3, settings_for("o3"), { drawn, user("No") }),
            R"({"model":"o3","input":[{"type":"message","role":"assistant","content":"Here \"it\" is.\n\nAnything else?"},)"
            R"({"type":"message","role":"user","content":[{"type":"input_text","text":"No"}],"status":null}],"stream":true,"tools":[]})");
}

TEST(OpenAiResponsesThreadRequest, SettingsAndTools) {
  ThreadSettings s = settings_for("gpt-5");
  s.system_prompt = xstd::SharedString("Answer briefly.");
  s.max_output_tokens = -5;
  // Doubled on the way out: 0.35 becomes 0.7. The top_p below is sent unscaled.
  s.temperature = 0.35;
  s.top_p = 0.9;
  // Neither top_k nor presence_penalty appears in the expected body; both are set to show that
  // they are dropped.
  s.top_k = 40;
  s.presence_penalty = 0.5;
  // Level Three maps to "high", and the Hugging Face test has level Two as "medium". The summary
  // is written as null beside it.
  s.reasoning_effort = ReasoningEffortLevel::Three;
  oa::ResponsesOptions options;
  // Web search comes from this option and image generation from the model, so the list holds both,
  // with image_generation first.
  options.web_search = true;
  EXPECT_EQ(open_ai_body(OpenAIModel::Gpt5, s, { user("Draw a cat") }, options),
            R"({"model":"gpt-5","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"Draw a cat"}],)"
            R"("status":null}],"instructions":"Answer briefly.","reasoning":{"effort":"high","summary":null},)"
            R"("stream":true,"temperature":0.7,)"
            R"("tools":[{"type":"image_generation"},{"type":"web_search_preview"}],"top_p":0.9})");

  // Image generation depends on the exact model value: Gpt4o gets it, but the dated
  // Gpt4o2024_11_20 does not. O3 has no image tool, so its list holds just the web search that was
  // asked for.
  struct Case {
    OpenAIModel model;
    bool web_search;
    const char* tools;
  } cases[] = {
    { OpenAIModel::Gpt4o, false, R"([{"type":"image_generation"}])" },
    { OpenAIModel::Gpt4oMini, false, R"([{"type":"image_generation"}])" },
    { OpenAIModel::Gpt4_1Nano, false, R"([{"type":"image_generation"}])" },
    { OpenAIModel::Gpt4o2024_11_20, false, "[]" },
    { OpenAIModel::Gpt5Mini2025_08_07, false, "[]" },
    { OpenAIModel::O3, true, R"([{"type":"web_search_preview"}])" },
  };
  for (const Case& c : cases) {
    std::string body = open_ai_body(c.model, settings_for(""), {}, oa::ResponsesOptions { c.web_search });
    EXPECT_EQ(body, std::string(R"({"model":")") + std::string(open_ai::open_ai_model_id(c.model)) +
                        R"(","input":[],"stream":true,"tools":)" + c.tools + "}");
  }

  // A limit of 0 or less is no limit (the API refuses one under 16); a positive one goes as it is.
  for (auto [limit, sent] : { std::pair<std::int64_t, const char*> { 0, "" }, { -5, "" }, { 1, R"("max_output_tokens":1,)" },
                              { 300, R"("max_output_tokens":300,)" } }) {
    ThreadSettings t = settings_for("o3");
    t.max_output_tokens = limit;
    // The text in `sent` brings its own trailing comma, so an empty one still leaves valid JSON. A
    // limit of 1 is not raised to the API's minimum.
    EXPECT_EQ(open_ai_body(OpenAIModel::O3, t, {}), std::string(R"({"model":"o3","input":[],)") + sent + R"("stream":true,"tools":[]})")
        << limit;
  }

  // Clamped to 0..1 before doubling.
  for (auto [in, out] : { std::pair { 1.4, "2.0" }, std::pair { -0.2, "0.0" } }) {
    // 1.4 is cut to 1.0 and doubled to 2.0, and -0.2 is raised to 0.0. Without the clamp they
    // would go out as 2.8 and -0.4.
    ThreadSettings t = settings_for("o3");
    t.temperature = in;
    EXPECT_EQ(open_ai_body(OpenAIModel::O3, t, {}), std::string(R"({"model":"o3","input":[],"stream":true,"temperature":)") + out +
                                                         R"(,"tools":[]})");
  }
}

// Two of the three parts go out: the text, and the base64 image as a data URL with its media type
// and detail "auto". The remote image is left out of the body.
TEST(OpenAiResponsesThreadRequest, ImagesInTheNewestMessage) {
  std::vector<ai::Part> parts = { ai::Part::text(xstd::SharedString("What is this?")),
                                  ai::Base64FilePart { ai::Base64File { xstd::SharedString("iVBORw0KGgo=") } },
                                  ai::RemoteFilePart { ai::RemoteFile { xstd::SharedString("https://example.com/a.png") } } };
  EXPECT_EQ(open_ai_body(OpenAIModel::O3, settings_for("o3"), { ContextMessage::user(ai::Content(parts)) }),
            R"({"model":"o3","input":[{"type":"message","role":"user","content":[{"type":"input_text","text":"What is this?"},)"
            R"({"type":"input_image","detail":"auto","image_url":"data:image/png;base64,iVBORw0KGgo="}],"status":null}],)"
            R"("stream":true,"tools":[]})");
}

// The kind is a template argument because it selects the record type too. The key is optional so
// that a provider without one can be built.
template <ProviderKind K>
Provider provider_of(const char* name, const char* api_url, std::optional<xstd::SharedString> key) {
  Provider::Record<K> record;
  record.name = xstd::SharedString::from_static(name);
  record.api_url = xstd::SharedString::from_static(api_url);
  record.api_key = std::move(key);
  return Provider::make<K>(std::move(record));
}

Provider open_ai_provider(std::optional<xstd::SharedString> key) {
  return provider_of<ProviderKind::OpenAI>("OpenAI", "https://api.openai.com", std::move(key));
}
Provider hugging_face_provider(std::optional<xstd::SharedString> key) {
  return provider_of<ProviderKind::HuggingFace>("Hugging Face", "https://router.huggingface.co", std::move(key));
}

TEST(OpenAiResponsesThreadRequest, TheHttpRequestAndItsFailures) {
  // Must exist before the request is built, or the log records checked further down would not be
  // captured.
  xlog::ScopedCapture capture;
  auto request = open_ai::language_model::responses_http_request(open_ai_provider(xstd::SharedString("sk-proj-secret")),
                                                                 settings_for("o3"), kThreeTurns);
  ASSERT_TRUE(request.ok()) << request.error().display_chain();
  EXPECT_EQ(request.value().method, "POST");
  EXPECT_EQ(request.value().uri.text(), "https://api.openai.com/v1/responses");
  // No captured record may contain the key. The check after the loop, that the body was logged
  // under kRequestTarget, makes sure there was at least one record to look through.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("sk-proj-secret"), std::string::npos) << record.message;
  EXPECT_TRUE(capture.contains(oa::kRequestTarget, R"(request={"model":"o3")"));

  // The model is checked before the key.
  auto bad_model = open_ai::language_model::responses_http_request(open_ai_provider(std::nullopt), settings_for("GPT-5"), kThreeTurns);
  // "GPT-5" is refused although "gpt-5" is valid, so case matters in an id. This provider has no
  // key either, so getting the model error proves the order of the two checks.
  ASSERT_FALSE(bad_model.ok());
  EXPECT_EQ(bad_model.error().display_chain(), "api request should be valid: model id should be valid");
  auto no_key = open_ai::language_model::responses_http_request(open_ai_provider(std::nullopt), settings_for("o3"), kThreeTurns);
  ASSERT_FALSE(no_key.ok());
  EXPECT_EQ(no_key.error().display(), "Provide your OpenAI API key in settings to continue");
  // The key is present and the model valid, which leaves the kind of provider as the only reason
  // to refuse.
  auto wrong_provider = open_ai::language_model::responses_http_request(hugging_face_provider(xstd::SharedString("k")),
                                                                        settings_for("o3"), kThreeTurns);
  ASSERT_FALSE(wrong_provider.ok());
  EXPECT_EQ(wrong_provider.error().display(), "Hugging Face does not support stream language request");
}

TEST(HuggingFaceResponsesThreadRequest, Bodies) {
  auto body = [](const ThreadSettings& s, const std::vector<ContextMessage>& context) {
    return hf::serialize_request(hf::responses_request(s, context));
  };
  // The whole thread, stored ids or not: the provider keeps no earlier response.
  const std::string whole = std::string(R"({"model":"Qwen/Qwen3-32B","input":[)") + kHi + "," + kHello + "," + kSum +
                            R"(],"stream":true})";
  EXPECT_EQ(body(settings_for("Qwen/Qwen3-32B"), kThreeTurns), whole);
  // The reply has an id this time and the expected text is the same: resp_1 neither shortens the
  // input nor adds a previous_response_id.
  EXPECT_EQ(body(settings_for("Qwen/Qwen3-32B"), { user("Hi"), reply("Hello!", "resp_1"), user("What is 2+2?") }), whole);
  // The model id is not checked against a list, and no tools member is written, not even an empty
  // one.
  EXPECT_EQ(body(settings_for("any model id, as it is"), {}), R"({"model":"any model id, as it is","input":[],"stream":true})");

  ThreadSettings s = settings_for("meta-llama/Llama-3.3-70B-Instruct");
  s.temperature = 0.6;
  s.top_p = 0.5;
  s.max_output_tokens = -5;
  s.system_prompt = xstd::SharedString("Be kind.");
  s.reasoning_effort = ReasoningEffortLevel::Two;
  s.top_k = 3;
  // Temperature is doubled here too, from 0.6 to 1.2. The order differs from the OpenAI body, with
  // instructions and reasoning last, and the negative limit and top_k are left out.
  EXPECT_EQ(body(s, { user("Hi") }),
            R"({"model":"meta-llama/Llama-3.3-70B-Instruct","input":[{"type":"message","role":"user","content":[{"type":"input_text",)"
            R"("text":"Hi"}],"status":null}],"stream":true,"temperature":1.2,"top_p":0.5,)"
            R"("instructions":"Be kind.","reasoning":{"effort":"medium","summary":null}})");
}

TEST(HuggingFaceResponsesThreadRequest, TheHttpRequestAndItsFailures) {
  auto request = hugging_face::language_model::responses_http_request(hugging_face_provider(xstd::SharedString("hf_secret")),
                                                                      settings_for("Qwen/Qwen3-32B"), kThreeTurns);
  ASSERT_TRUE(request.ok()) << request.error().display_chain();
  EXPECT_EQ(request.value().uri.text(), "https://router.huggingface.co/v1/responses");
  auto no_key = hugging_face::language_model::responses_http_request(hugging_face_provider(std::nullopt),
                                                                     settings_for("Qwen/Qwen3-32B"), kThreeTurns);
  ASSERT_FALSE(no_key.ok());
  EXPECT_EQ(no_key.error().display(), "Provide your Hugging Face API key in settings to continue");
}

}  // namespace responses_api_thread_request_test
}  // namespace ai::provider

namespace ai::provider {
namespace responses_api_thread_request_test {

TEST(OpenAiPreviousResponseId, NewestAssistantReplyWithAStoredId) {
  auto a = [](std::string_view text, std::optional<std::string_view> id) {
    std::optional<xstd::SharedString> stored;
    if (id) stored = xstd::SharedString(std::string(*id));
    return ContextMessage::assistant(ai::Content(xstd::SharedString(std::string(text))), stored);
  };
  auto u = [](std::string_view text) { return ContextMessage::user(ai::Content(xstd::SharedString(std::string(text)))); };
  struct Case {
    const char* name;
    std::vector<ContextMessage> context;
    std::optional<std::string> expected;
  };
  // In the second and third rows "d" is the newest reply but has no usable id, so the search goes
  // back to "b" and gives resp_1. With no usable id at all the result is nullopt, not an empty
  // string.
  const std::vector<Case> cases = {
    { "newest wins", { u("a"), a("b", "resp_1"), u("c"), a("d", "resp_2"), u("e") }, "resp_2" },
    { "reply without id passed over", { u("a"), a("b", "resp_1"), u("c"), a("d", std::nullopt), u("e") }, "resp_1" },
    // A reply stored without an id reads back with an empty one.
    { "empty id passed over", { u("a"), a("b", "resp_1"), u("c"), a("d", ""), u("e") }, "resp_1" },
    { "only empty ids", { u("a"), a("b", ""), u("c") }, std::nullopt },
    { "no replies", { u("a") }, std::nullopt },
    { "nothing", {}, std::nullopt },
  };
  for (const auto& c : cases) {
    auto got = open_ai::language_model::responses_api::previous_response_id_of(c.context);
    std::optional<std::string> text;
    // Turned into an optional std::string so that one comparison covers both absence and text.
    if (got) text = std::string(got->view());
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

}  // namespace responses_api_thread_request_test
}  // namespace ai::provider
