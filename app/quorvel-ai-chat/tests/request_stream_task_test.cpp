// The dispatch of one language-model request: a chat-completions provider
// over a loopback server, providers without language models failing before
// any request, and no log line holding the key.

#include <gtest/gtest.h>

#include "app/xhelper/xai/language_model/request_stream_task.h"
#include "testing/chat_completions_server.h"
#include "loopback_provider.h"
#include "xlog/xlog.h"

namespace request_stream_task_test {

namespace lm = quorvel_ai_chat::app::xhelper::xai::language_model;
using ai::provider::Provider;
using ai::provider::ProviderKind;
using testing_support::ChatCompletionsScript;
using testing_support::ChatCompletionsServer;

// The streaming test searches the captured log messages for this exact text, so it has to be a
// string that could not turn up in a log by chance.
constexpr const char* kKey = "sk-secret-loopback-key";

using test_support::run;

// The kind is a template argument of the fixture and must be known at compile time, so the cases
// below name each kind in its own call instead of looping over a list of kinds.
template <ProviderKind K>
Provider provider_at(const std::string& url) {
  return test_support::loopback_provider<K>(url, kKey);
}

lm::LanguageModelRequest request_for(const char* model) {
  lm::LanguageModelRequest r;
  r.model_id = xstd::SharedString(std::string(model));
  r.messages.push_back(lm::RequestMessage::user(ai::Content(xstd::SharedString("Say hello"))));
  return r;
}

TEST(RequestStreamTask, AChatCompletionsProviderStreamsAndTheKeyIsNeverLogged) {
  ChatCompletionsServer server;
  server.set_script(ChatCompletionsScript::stream({ testing_support::chat_chunk_line("Hi"), "data: [DONE]\n\n" }));
  xlog::ScopedCapture log;
  // The capture is already open here, so it covers starting the request as well as reading the
  // stream.
  auto started = run(lm::request_stream_task(request_for("grok-4"), provider_at<ProviderKind::XAI>(server.base_url())));
  ASSERT_TRUE(started.ok()) << started.error().display_chain();
  std::string text;
  // An empty result ends the loop; a chunk that carries no content, or content that is not text,
  // adds nothing to the reply.
  while (auto next = run(started.value()->next())) {
    ASSERT_TRUE(next->ok());
    if (next->value().content && next->value().content->text()) text += next->value().content->text()->view();
  }
  EXPECT_EQ(text, "Hi");
  // Exactly one request also shows that nothing was retried, and the assertion guards the index
  // below.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/v1/chat/completions");
  for (const auto& record : log.records()) EXPECT_EQ(record.message.find(kKey), std::string::npos) << record.message;
}

TEST(RequestStreamTask, ProvidersWithoutLanguageModelsFailBeforeAnyRequest) {
  // No script is set because no request should come. The providers still get this server's
  // address, so a request sent by mistake would be counted at the end.
  ChatCompletionsServer server;
  struct Case {
    Provider provider;
    const char* text;
  };
  const std::vector<Case> cases = {
    { provider_at<ProviderKind::Stability>(server.base_url()), "Stability does not support stream language request" },
    { provider_at<ProviderKind::KlingAI>(server.base_url()), "KlingAI does not support stream language request" },
    { provider_at<ProviderKind::Replicate>(server.base_url()), "Replicate does not support stream language request" },
  };
  for (const auto& c : cases) {
    auto r = run(lm::request_stream_task(request_for("m"), c.provider));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display_chain(), c.text);
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace request_stream_task_test
