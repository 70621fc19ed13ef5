// A thread's earlier turns reach the model on every road: a three-turn
// thread goes from its stored messages through request_from_message and the
// dispatch to a loopback server speaking the provider's format, which reads
// the body back byte for byte. OpenAI names the turns it stores by the
// newest reply's stored id and gets the rest as input; Hugging Face, Ollama
// and the chat-completions family (Vercel and OpenRouter too) get the whole
// thread, the system prompt first. A thread's output limit below 1 sends no
// limit on any road; Ollama takes a positive one as num_predict.

#include <gtest/gtest.h>

#include "app/xhelper/xai/language_model/request_stream_task.h"
#include "loopback_provider.h"
#include "testing/chat_completions_server.h"
#include "testing/ollama_server.h"
#include "testing/responses_server.h"

namespace thread_context_requests_test {

namespace lm = quorvel_ai_chat::app::xhelper::xai::language_model;
using ai::provider::Provider;
using ai::provider::ProviderKind;
using quorvel_ai_chat::models::message::Message;
using quorvel_ai_chat::models::message::MessageRole;
using test_support::run;

// Only request bodies are compared below, so this value never appears in an expected string.
constexpr const char* kKey = "sk-loopback-key";

// The stored ids of the two replies.
struct Ids {
  // Belongs to message 2. Unset leaves that message without a provider id, while an empty string
  // still counts as set and is copied onto it.
  std::optional<std::string> first;
  // Belongs to message 4, the newest reply, which is followed by just one user message.
  std::optional<std::string> second;
};

// Builds the thread oldest first, user and assistant in turn, ending on the unanswered question.
// The texts are repeated in kU1 to kU3, kA1, kA2 and kChatMessages, so a change here must be made
// there too.
std::vector<Message> three_turns(const Ids& ids) {
  // User messages leave out the last argument and so carry no stored id.
  auto make = [](std::int64_t id, MessageRole role, const char* text, const std::optional<std::string>& stored = {}) {
    Message m;
    m.id = id;
    m.role = role;
    m.content = ai::Content(xstd::SharedString(std::string(text)));
    // Tests whether the optional holds a value, not whether the text is non-empty: "" gives the
    // message an empty id, which the OpenAI test relies on as a case apart from no id at all.
    if (stored) m.provider_message_id = xstd::SharedString(*stored);
    return m;
  };
  return { make(1, MessageRole::User, "Hi"), make(2, MessageRole::Assistant, "Hello! How can I help?", ids.first),
           make(3, MessageRole::User, "What is 2+2?"), make(4, MessageRole::Assistant, "4", ids.second),
           make(5, MessageRole::User, "And times 3?") };
}

// Turns the stored messages into a request the way a thread would, with the system prompt and
// limit taken from the thread row.
lm::LanguageModelRequest request_for(const char* model, const Ids& ids, std::optional<std::int64_t> limit) {
  std::vector<Message> messages = three_turns(ids);
  std::vector<const Message*> refs;
  // The pointers refer to elements of the local vector, so it must not grow after this loop and
  // must outlive the call that builds the request.
  for (const Message& m : messages) refs.push_back(&m);
  ai::provider::LanguageModel entry;
  entry.id = xstd::SharedString(std::string(model));
  quorvel_ai_chat::db::thread::ThreadRow thread;
  thread.system_prompt = xstd::SharedString("Be brief.");
  // Passed on unchanged, zero and negatives included, so that dropping a limit below 1 is left to
  // the code under test.
  thread.output_token_limit = limit;
  return lm::request_from_message(refs, ai::provider::ModelEntry(entry), thread, false);
}

// The body a road sends for the thread, as its server received it.
template <ProviderKind K>
std::string body_sent(const char* model, const Ids& ids, std::optional<std::int64_t> limit = 0) {
  // Generic over the server, because each road has its own server type; all it needs from one is
  // the list of requests received.
  auto send = [&](const std::string& url, auto& server) {
    auto started = run(lm::request_stream_task(request_for(model, ids, limit), test_support::loopback_provider<K>(url, kKey)));
    // Reading the reply to its end comes before asking the server for its requests, so the request
    // has been received by then. It also shows that the scripted answer was understood.
    EXPECT_EQ(test_support::streamed_text(std::move(started)), "Hi");
    auto requests = server.requests();
    // Any count but one returns text such as "requests: 2" in place of a body, which avoids
    // indexing an empty list and puts the count in a failed comparison.
    return requests.size() == 1 ? requests[0].body : "requests: " + std::to_string(requests.size());
  };
  // OpenAI and Hugging Face read the same event format, so they share a server although their
  // bodies differ. The script must be set before the request goes out.
  if constexpr (K == ProviderKind::OpenAI || K == ProviderKind::HuggingFace) {
    testing_support::ResponsesServer server;
    server.set_script(testing_support::ResponsesScript::stream({ testing_support::responses_event(
        "response.output_text.delta", R"({"item_id":"m","output_index":0,"content_index":0,"delta":"Hi","sequence_number":1})") }));
    return send(server.base_url(), server);
  } else if constexpr (K == ProviderKind::Ollama) {
    testing_support::OllamaServer server;
    server.set_script(testing_support::OllamaScript::stream(
        { testing_support::ollama_chat_line("Hi"), testing_support::ollama_done_line(40, 1) }));
    return send(server.base_url(), server);
  } else {
    // Every other provider lands here; this file uses it for LM Studio, Vercel and OpenRouter.
    testing_support::ChatCompletionsServer server;
    server.set_script(testing_support::ChatCompletionsScript::stream({ testing_support::chat_chunk_line("Hi"), "data: [DONE]\n\n" }));
    return send(server.base_url(), server);
  }
}

// The text is pasted in without JSON escaping, so it must hold no quotes, backslashes or line
// feeds. A user turn is a list of parts.
std::string user_item(const char* text) {
  return std::string(R"({"type":"message","role":"user","content":[{"type":"input_text","text":")") + text + R"("}],"status":null})";
}
// Unlike a user turn, a reply carries its content as one plain string and has no status member.
std::string reply_item(const char* text) {
  return std::string(R"({"type":"message","role":"assistant","content":")") + text + R"("})";
}
const std::string kU1 = user_item("Hi");
const std::string kA1 = reply_item("Hello! How can I help?");
const std::string kU2 = user_item("What is 2+2?");
const std::string kA2 = reply_item("4");
const std::string kU3 = user_item("And times 3?");

struct Case {
  const char* name;
  Ids ids;
  std::string body;
};

TEST(ThreadContextRequests, OpenAiGetsWhatItDoesNotStore) {
  // The previous argument is either empty or a whole member with its trailing comma, so the JSON
  // stays valid both ways.
  auto body = [](const std::string& input, const char* previous) {
    return R"({"model":"gpt-4o","input":[)" + input + R"(],"instructions":"Be brief.",)" + previous +
           R"("stream":true,"tools":[{"type":"image_generation"}]})";
  };
  // The newest reply with a non-empty id decides the split: its id is named and only later
  // messages are input. With "resp_1" and no second id, messages 3 to 5 go out; with only
  // "resp_2", message 5 alone does.
  const Case cases[] = {
      { "both replies stored: the new message and the newest id", { "resp_1", "resp_2" },
        body(kU3, R"("previous_response_id":"resp_2",)") },
      { "one reply without an id (it failed): everything after the stored one", { "resp_1", std::nullopt },
        body(kU2 + "," + kA2 + "," + kU3, R"("previous_response_id":"resp_1",)") },
      // A reply stored without an id reads back from the database with an empty one.
      { "one reply with an empty id, as read back", { "resp_1", "" }, body(kU2 + "," + kA2 + "," + kU3, R"("previous_response_id":"resp_1",)") },
      { "a model switch mid-thread: no reply from OpenAI yet, the whole thread", { std::nullopt, std::nullopt },
        body(kU1 + "," + kA1 + "," + kU2 + "," + kA2 + "," + kU3, "") },
      { "a model switch mid-thread: the stored reply holds the earlier turns", { std::nullopt, "resp_2" },
        body(kU3, R"("previous_response_id":"resp_2",)") },
  };
  // Each call starts its own server, so the request count never carries over from an earlier case.
  for (const Case& c : cases) EXPECT_EQ(body_sent<ProviderKind::OpenAI>("gpt-4o", c.ids), c.body) << c.name;
}

TEST(ThreadContextRequests, HuggingFaceGetsTheWholeThread) {
  // Bodies are compared as text, so member order matters: here stream comes before instructions,
  // the reverse of the OpenAI body.
  const std::string whole = R"({"model":"Qwen/Qwen3-32B","input":[)" + kU1 + "," + kA1 + "," + kU2 + "," + kA2 + "," + kU3 +
                            R"(],"stream":true,"instructions":"Be brief."})";
  const Case cases[] = {
      { "three turns", { std::nullopt, std::nullopt }, whole },
      { "stored ids mean nothing to it", { "resp_1", "resp_2" }, whole },
      { "one reply without an id", { "resp_1", std::nullopt }, whole },
  };
  for (const Case& c : cases) EXPECT_EQ(body_sent<ProviderKind::HuggingFace>("Qwen/Qwen3-32B", c.ids), c.body) << c.name;
}

// Shared by the Ollama and chat-completions tests: the system prompt, then the five turns, each
// with plain string content.
const char* kChatMessages =
    R"([{"role":"system","content":"Be brief."},{"role":"user","content":"Hi"},{"role":"assistant","content":"Hello! How can I help?"},)"
    R"({"role":"user","content":"What is 2+2?"},{"role":"assistant","content":"4"},{"role":"user","content":"And times 3?"}])";

TEST(ThreadContextRequests, OllamaGetsTheWholeThreadAsChatMessages) {
  // The default limit of 0 leaves options present but empty.
  const std::string whole = std::string(R"({"model":"llama3.2","messages":)") + kChatMessages +
                            R"(,"stream":true,"options":{},"think":null})";
  const Case cases[] = {
      { "three turns", { std::nullopt, std::nullopt }, whole },
      { "one reply without an id", { "resp_1", std::nullopt }, whole },
  };
  for (const Case& c : cases) EXPECT_EQ(body_sent<ProviderKind::Ollama>("llama3.2", c.ids), c.body) << c.name;
}

TEST(ThreadContextRequests, ChatCompletionsPutTheSystemPromptFirst) {
  const std::string whole = std::string(R"({"model":"qwen/qwen3-8b","messages":)") + kChatMessages + R"(,"stream":true})";
  const Case cases[] = {
      { "three turns", { std::nullopt, std::nullopt }, whole },
      { "one reply without an id", { "resp_1", std::nullopt }, whole },
  };
  for (const Case& c : cases) EXPECT_EQ(body_sent<ProviderKind::LMStudio>("qwen/qwen3-8b", c.ids), c.body) << c.name;
}

TEST(ThreadContextRequests, VercelAndOpenRouterPutTheSystemPromptFirstToo) {
  const Ids none { std::nullopt, std::nullopt };
  // The model id and the name sent differ here: VZeroOnePointFiveMedium goes out as v0-1.5-md.
  EXPECT_EQ(body_sent<ProviderKind::Vercel>("VZeroOnePointFiveMedium", none),
            std::string(R"({"model":"v0-1.5-md","messages":)") + kChatMessages + R"(,"stream":true})");
  // This road sends the id unchanged and adds temperature and usage members that the other
  // chat-completions bodies lack.
  EXPECT_EQ(body_sent<ProviderKind::OpenRouter>("openai/gpt-4o", none),
            std::string(R"({"model":"openai/gpt-4o","messages":)") + kChatMessages +
                R"(,"stream":true,"temperature":0.0,"usage":{"include":false}})");
}

// A limit below 1 is kept on the thread as typed, and no road sends it.
TEST(ThreadContextRequests, NoRoadSendsALimitBelowOne) {
  const Ids none { std::nullopt, std::nullopt };
  for (std::int64_t limit : { 0, -5, -1 }) {
    const std::string bodies[] = {
        body_sent<ProviderKind::OpenAI>("gpt-4o", none, limit),
        body_sent<ProviderKind::HuggingFace>("Qwen/Qwen3-32B", none, limit),
        body_sent<ProviderKind::Ollama>("llama3.2", none, limit),
        body_sent<ProviderKind::LMStudio>("qwen/qwen3-8b", none, limit),
        body_sent<ProviderKind::Vercel>("VZeroOnePointFiveMedium", none, limit),
        body_sent<ProviderKind::OpenRouter>("openai/gpt-4o", none, limit),
    };
    for (const std::string& body : bodies) {
      // The formats name the limit differently, so each body is searched for all four names.
      for (const char* member : { "max_output_tokens", "num_predict", "max_completion_tokens", "max_tokens" })
        EXPECT_EQ(body.find(member), std::string::npos) << limit << ": " << body;
      // Looks for the value under any other name, such as ":-5". Zero is left out because
      // OpenRouter's "temperature":0.0 contains ":0".
      if (limit < 0) EXPECT_EQ(body.find(":" + std::to_string(limit)), std::string::npos) << body;
    }
  }
  // The counterpart to the loop: a positive limit does fill the options object.
  const std::string ollama = body_sent<ProviderKind::Ollama>("llama3.2", none, 256);
  EXPECT_EQ(ollama, std::string(R"({"model":"llama3.2","messages":)") + kChatMessages +
                        R"(,"stream":true,"options":{"num_predict":256},"think":null})");
}

}  // namespace thread_context_requests_test
