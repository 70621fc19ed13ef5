// The Ollama chat request: whole bodies byte for byte, its URL and headers.
#include <gtest/gtest.h>

#include "ai/provider/ollama/chat_request.h"
#include "ai/provider/ollama/chat_stream.h"
#include "stream_test_support.h"

namespace ai::provider::ollama {
namespace {

// Everything but the model stays unset, which is why most bodies below have an empty "options"
// object.
ThreadSettings settings_of(std::string_view model) {
  ThreadSettings s;
  s.model_id = xstd::SharedString(std::string(model));
  return s;
}

ContextMessage user(const char* text) { return ContextMessage::user(Content(xstd::SharedString(std::string(text)))); }
ContextMessage reply(const char* text) { return ContextMessage::assistant(Content(xstd::SharedString(std::string(text)))); }

TEST(OllamaRequest, WholeBodies) {
  // Each value differs from the others, so one sent under the wrong name would show in the body.
  // The frequency penalty of 0.5 comes out as repeat_penalty, while the presence penalty and the
  // reasoning effort leave no trace: "think" stays null.
  ThreadSettings sampled = settings_of("llama3.2");
  // 0.7 has no exact binary form. Held in single precision and printed as a double it would read
  // 0.699999988079071, so the expected 0.7 also pins how the number is written.
  sampled.temperature = 0.7;
  sampled.top_p = 0.9;
  sampled.top_k = 40;
  sampled.frequency_penalty = 0.5;
  sampled.presence_penalty = 0.25;
  sampled.max_output_tokens = 100;
  sampled.reasoning_effort = ReasoningEffortLevel::Two;
  ThreadSettings wide_k = settings_of("m");
  // This is 4294967303; dropping the bits above the low 32 leaves 7, where capping would give
  // 2147483647.
  wide_k.top_k = (std::int64_t { 1 } << 32) + 7;
  ThreadSettings prompted = settings_of("qwen3:8b");
  // The quotes check that the prompt is escaped on its way into the JSON.
  prompted.system_prompt = xstd::SharedString("Be \"brief\".");
  struct Case {
    const char* name;
    ThreadSettings settings;
    std::vector<ContextMessage> context;
    const char* body;
  };
  // Bodies are compared as text, so the order of members counts as well as their values. In the
  // images case the two texts are joined by a blank line, the images keep their order in a list of
  // their own and the link vanishes. A message made of a link alone still goes out, with empty
  // content, so the turns of the conversation keep their places.
  const Case cases[] = {
      { "the whole conversation, the system prompt first", prompted, { user("one"), reply("two"), user("three") },
        R"({"model":"qwen3:8b","messages":[{"role":"system","content":"Be \"brief\"."},{"role":"user","content":"one"},)"
        R"({"role":"assistant","content":"two"},{"role":"user","content":"three"}],"stream":true,"options":{},"think":null})" },
      { "images on their message, text parts joined, other parts left out", settings_of("llava"),
        { ContextMessage::user(Content(std::vector<Part> { Part::text("A"), Base64FilePart { Base64File { "iVBORw0" } },
                                                           LinkPart { Link { "https://a.b", "x" } }, Part::text("B"),
                                                           Base64FilePart { Base64File { "R0lGOD" } } })),
          reply("Two images."), user("And now?") },
        R"({"model":"llava","messages":[{"role":"user","content":"A\n\nB","images":["iVBORw0","R0lGOD"]},)"
        R"({"role":"assistant","content":"Two images."},{"role":"user","content":"And now?"}],"stream":true,"options":{},"think":null})" },
      { "no text part", settings_of("m"), { ContextMessage::user(Content(std::vector<Part> { LinkPart { Link { "https://a.b", "x" } } })) },
        R"({"model":"m","messages":[{"role":"user","content":""}],"stream":true,"options":{},"think":null})" },
      { "no messages", settings_of("m"), {}, R"({"model":"m","messages":[],"stream":true,"options":{},"think":null})" },
      { "sampling in single precision, the limit as num_predict, the rest not sent", sampled, { user("Hi") },
        R"({"model":"llama3.2","messages":[{"role":"user","content":"Hi"}],"stream":true,)"
        R"("options":{"repeat_penalty":0.5,"temperature":0.7,"num_predict":100,"top_k":40,"top_p":0.9},"think":null})" },
      { "top-k keeps its low 32 bits", wide_k, { user("Hi") },
        R"({"model":"m","messages":[{"role":"user","content":"Hi"}],"stream":true,"options":{"top_k":7},"think":null})" },
  };
  for (const Case& c : cases) EXPECT_EQ(to_json_body(chat_request(c.settings, c.context)), c.body) << c.name;
}

// A limit below 1 is no limit (num_predict -1 and -2 mean "endless" and
// "fill the context" to the server); one past 32 bits is the largest it takes.
TEST(OllamaRequest, TheOutputLimitGoesAsNumPredictOnlyWhenPositive) {
  // 0 and 1 stand on either side of the border: 0 leaves the option out just as an unset limit
  // does, 1 is sent. The last case, 1099511627776, is capped at 2147483647 and not cut to its low
  // 32 bits as top_k is, which would leave 0.
  const std::pair<std::optional<std::int64_t>, const char*> cases[] = {
      { std::nullopt, "{}" }, { -5, "{}" }, { -1, "{}" }, { 0, "{}" }, { 1, R"({"num_predict":1})" },
      { 256, R"({"num_predict":256})" }, { std::int64_t { 1 } << 40, R"({"num_predict":2147483647})" },
  };
  for (const auto& [limit, options] : cases) {
    ThreadSettings s = settings_of("m");
    s.max_output_tokens = limit;
    const std::vector<ContextMessage> hi = { user("Hi") };
    // The -999 in the failure message only marks the unset limit; it isn't a case of its own.
    EXPECT_EQ(to_json_body(chat_request(s, hi)),
              std::string(R"({"model":"m","messages":[{"role":"user","content":"Hi"}],"stream":true,"options":)") + options +
                  R"(,"think":null})")
        << limit.value_or(-999);
  }
}

TEST(OllamaRequest, UrlAndHeaders) {
  // A base address gives the same URL with or without its final slash, and a path in it, such as
  // /ollama, is kept ahead of /api/chat.
  EXPECT_EQ(chat_url("http://localhost:11434"), "http://localhost:11434/api/chat");
  EXPECT_EQ(chat_url("http://localhost:11434/"), "http://localhost:11434/api/chat");
  EXPECT_EQ(chat_url("http://host:1/ollama/"), "http://host:1/ollama/api/chat");
  EXPECT_EQ(chat_url("http://host:1/ollama"), "http://host:1/ollama/api/chat");
  Provider::Record<ProviderKind::Ollama> record;
  record.id = "ollama";
  record.name = "Ollama";
  record.api_url = "http://127.0.0.1:11434";
  // The key is set so that the header count below means something: with Content-Type as the single
  // header, the key can't have gone out in one.
  record.api_key = xstd::SharedString("stored-but-unused");
  auto request = chat_http_request(Provider::make<ProviderKind::Ollama>(std::move(record)), settings_of("m"), {});
  ASSERT_TRUE(request.ok()) << request.error().display_chain();
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->uri.text(), "http://127.0.0.1:11434/api/chat");
  // Looking up Content-Type alone would still pass if another header were added; the count is what
  // catches that.
  ASSERT_EQ(request->headers.size(), 1u);
  EXPECT_EQ(request->headers.get("Content-Type")->bytes(), "application/json");
}

}  // namespace
}  // namespace ai::provider::ollama
