// The tests' local model servers read by the program's own clients: their
// model lists become model entries, their chats stream through the Ollama
// and the chat-completions roads with the generator's reply, slow streams
// arrive whole, cut ones and failures end in errors.

#include <gtest/gtest.h>

#include "ai/provider/chat_completions_stream.h"
#include "ai/provider/ollama/chat_stream.h"
#include "ai/provider/request_models.h"
#include "loopback_client.h"
#include "stream_test_support.h"
#include "testing/local_model_server.h"

namespace ai::provider {
namespace {

using namespace std::chrono_literals;
using ai::testing_loopback::make_client;
using testing_support::generated_reply;
using testing_support::LocalModelServer;
using testing_support::LocalServerFaults;
using testing_support::LocalServerKind;
using testing_support::reply_pieces;

Provider provider_at(const LocalModelServer& server, LocalServerKind kind) {
  auto fill = [&](auto record) {
    record.api_url = xstd::SharedString(server.base_url());
    record.http_client = make_client();
    return record;
  };
  if (kind == LocalServerKind::Ollama) {
    Provider::Record<ProviderKind::Ollama> record;
    record.id = "ollama";
    record.name = "Ollama";
    return Provider::make<ProviderKind::Ollama>(fill(std::move(record)));
  }
  Provider::Record<ProviderKind::LMStudio> record;
  record.id = "lm-studio";
  record.name = "LM Studio";
  return Provider::make<ProviderKind::LMStudio>(fill(std::move(record)));
}

// The described items of one chat about `prompt`.
std::vector<std::string> chat(const LocalModelServer& server, LocalServerKind kind, std::string_view prompt,
                              std::string_view model) {
  ThreadSettings settings;
  settings.model_id = xstd::SharedString(std::string(model));
  std::vector<ContextMessage> context = {ContextMessage::user(Content(xstd::SharedString(std::string(prompt))))};
  const Provider provider = provider_at(server, kind);
  auto started = kind == LocalServerKind::Ollama
                     ? stream_test::run(ollama::request_chat_stream(provider, settings, std::move(context)))
                     : stream_test::run(request_chat_completions_stream(provider, settings, std::move(context)));
  if (!started) return {"E:" + started.error().display()};
  return stream_test::drain(*started.value());
}

// The text of the items, and the first error's, "E:" first.
std::string text_of(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (item.starts_with("T:")) text += item.substr(2, item.find('#') == std::string::npos ? std::string::npos : item.find('#') - 2);
    if (item.starts_with("E:")) return text + "|" + item;
  }
  return text;
}

LocalServerFaults faults(std::chrono::milliseconds gap, std::optional<std::size_t> cut_after, std::optional<int> fail_status) {
  LocalServerFaults f;
  f.gap = gap;
  f.cut_after = cut_after;
  f.fail_status = fail_status;
  return f;
}

constexpr LocalServerKind kKinds[] = {LocalServerKind::Ollama, LocalServerKind::LMStudio};

TEST(LocalModelServers, ListTheirModelsAsTheProgramReadsThem) {
  for (LocalServerKind kind : kKinds) {
    LocalModelServer server(kind, {"llama3.2:3b", "qwen3-8b"});
    auto listed = stream_test::run(request_models(provider_at(server, kind)));
    ASSERT_TRUE(listed.ok()) << listed.error().display_chain();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].id().view(), "llama3.2:3b");
    EXPECT_EQ((*listed)[1].id().view(), "qwen3-8b");
  }
}

TEST(LocalModelServers, StreamTheGeneratedReply) {
  for (LocalServerKind kind : kKinds) {
    for (const char* prompt : {"Hello there", "Show me code, a table and a formula"}) {
      SCOPED_TRACE(prompt);
      LocalModelServer server(kind, {"qwen3-8b"});
      EXPECT_EQ(text_of(chat(server, kind, prompt, "qwen3-8b")), generated_reply(prompt));
      ASSERT_EQ(server.requests().size(), 1u);
      EXPECT_NE(server.requests()[0].body.find("\"qwen3-8b\""), std::string::npos);
    }
  }
  const std::string rich = generated_reply("code table formula");
  EXPECT_NE(rich.find("```python\n"), std::string::npos);
  EXPECT_NE(rich.find("| --- | ---: |"), std::string::npos);
  EXPECT_NE(rich.find("$$\n\\int_0^1"), std::string::npos);
  EXPECT_EQ(generated_reply("Hello there"), generated_reply("Hello there"));
}

TEST(LocalModelServers, SlowStreamsArriveWholeAndFaultsEndInErrors) {
  const std::string prompt = "Show me a table";
  const auto pieces = reply_pieces(generated_reply(prompt));
  for (LocalServerKind kind : kKinds) {
    LocalModelServer server(kind, {"qwen3-8b"});
    server.set_faults(faults(5ms, std::nullopt, std::nullopt));
    EXPECT_EQ(text_of(chat(server, kind, prompt, "qwen3-8b")), generated_reply(prompt));

    // Cut after three pieces: their text, then the read error.
    server.set_faults(faults(0ms, 3, std::nullopt));
    const std::string cut = text_of(chat(server, kind, prompt, "qwen3-8b"));
    EXPECT_TRUE(cut.starts_with(pieces[0] + pieces[1] + pieces[2] + "|E:")) << cut;

    server.set_faults(faults(0ms, std::nullopt, 500));
    EXPECT_TRUE(text_of(chat(server, kind, prompt, "qwen3-8b")).starts_with("|E:"));
    server.set_faults({});
    const std::string missing = text_of(chat(server, kind, prompt, "absent-model"));
    EXPECT_TRUE(missing.starts_with("|E:")) << missing;
    EXPECT_NE(missing.find("not found"), std::string::npos) << missing;
  }
}

}  // namespace
}  // namespace ai::provider
