// The tests' local model servers read by the program's own clients: their
// model lists become model entries, their chats stream through the Ollama
// and the chat-completions roads with the generator's reply, slow streams
// arrive whole, cut ones and failures end in errors; a server that never
// stops (an endless list, a reply that runs away) ends in an error at the
// bound of its kind.

#include <gtest/gtest.h>

#include "ai/provider/chat_completions_stream.h"
#include "ai/provider/ollama/chat_stream.h"
#include "ai/provider/request_models.h"
#include "ai/provider/xresponse/reply_request.h"
#include "http-client/body_limit.h"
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

// What a chat streamed, told without keeping every event: the number of
// text events, the first texts, the bytes of text and the error it ended in.
struct Tally {
  std::size_t texts { 0 };
  std::string start;
  std::uint64_t text_bytes { 0 };
  std::string error;
  bool ended { false };
};

Tally tally_chat(const LocalModelServer& server, LocalServerKind kind, std::string_view prompt) {
  ThreadSettings settings;
  settings.model_id = xstd::SharedString("qwen3-8b");
  std::vector<ContextMessage> context = {ContextMessage::user(Content(xstd::SharedString(std::string(prompt))))};
  const Provider provider = provider_at(server, kind);
  auto started = kind == LocalServerKind::Ollama
                     ? stream_test::run(ollama::request_chat_stream(provider, settings, std::move(context)))
                     : stream_test::run(request_chat_completions_stream(provider, settings, std::move(context)));
  Tally tally;
  if (!started) {
    tally.error = started.error().display();
    return tally;
  }
  for (;;) {
    auto item = stream_test::run(started.value()->next());
    if (!item) {
      tally.ended = true;
      return tally;
    }
    if (item->is_error()) {
      tally.error = item->error().display();
      return tally;
    }
    const auto& event = item->value();
    if (!event.content || !event.content->text()) continue;
    const std::string_view text = event.content->text()->view();
    ++tally.texts;
    tally.text_bytes += text.size();
    if (tally.start.size() < 64) tally.start += text;
  }
}

TEST(LocalModelServers, AnEndlessModelListEndsInAnErrorAtItsBound) {
  for (LocalServerKind kind : kKinds) {
    SCOPED_TRACE(kind == LocalServerKind::Ollama ? "Ollama" : "LM Studio");
    LocalModelServer server(kind, {"llama3.2:3b"});
    LocalServerFaults endless;
    endless.endless_list = true;
    endless.declared_list_bytes = 9'000'000'000;
    server.set_faults(endless);
    // A list that declares 9 GB is refused before its body is read.
    auto declared = stream_test::run(request_models(provider_at(server, kind)));
    ASSERT_TRUE(declared.is_error());
    EXPECT_NE(declared.error().display_chain().find("response body is larger than 16 MiB (9000000000 bytes declared)"),
              std::string::npos)
        << declared.error().display_chain();
    ASSERT_TRUE(server.wait_for_pours_to_end(std::chrono::seconds(20)));
    EXPECT_LT(server.poured_bytes(), kModelListBytes);

    // One that declares nothing is read up to the bound, then left.
    endless.declared_list_bytes.reset();
    server.set_faults(endless);
    auto chunked = stream_test::run(request_models(provider_at(server, kind)));
    ASSERT_TRUE(chunked.is_error());
    EXPECT_NE(chunked.error().display_chain().find("response body is larger than 16 MiB"), std::string::npos)
        << chunked.error().display_chain();
    ASSERT_TRUE(server.wait_for_pours_to_end(std::chrono::seconds(20)));
    EXPECT_GT(server.poured_bytes(), kModelListBytes);
    // What the sockets hold besides is far less than the list's bound again.
    EXPECT_LT(server.poured_bytes(), 3 * kModelListBytes);
  }
}

TEST(LocalModelServers, ARunawayReplyEndsInAnErrorAtTheBoundOfAReply) {
  const std::string prompt = "Show me code, a table and a formula";
  const std::string reply = generated_reply(prompt);
  for (LocalServerKind kind : kKinds) {
    SCOPED_TRACE(kind == LocalServerKind::Ollama ? "Ollama" : "LM Studio");
    LocalModelServer server(kind, {"qwen3-8b"});
    LocalServerFaults runaway;
    runaway.runaway = true;
    server.set_faults(runaway);
    const Tally tally = tally_chat(server, kind, prompt);
    // Valid events all the way: their text, again and again, then the bound.
    EXPECT_FALSE(tally.ended);
    EXPECT_TRUE(tally.error.ends_with(": response body is larger than 64 MiB")) << tally.error;
    EXPECT_TRUE((reply + reply).starts_with(tally.start)) << tally.start;
    EXPECT_GT(tally.texts, 1000u);
    EXPECT_GT(tally.text_bytes, 0u);
    EXPECT_LT(tally.text_bytes, xresponse::kReplyStreamBytes);
    ASSERT_TRUE(server.wait_for_pours_to_end(std::chrono::seconds(20)));
    EXPECT_GT(server.poured_bytes(), xresponse::kReplyStreamBytes);
    // Whatever the sockets and the paused transfer held when the reader
    // stopped stays under the bound again (how much depends on how busy
    // the machine was).
    EXPECT_LT(server.poured_bytes(), 2 * xresponse::kReplyStreamBytes);
  }
}

TEST(LocalModelServers, APacedReplyArrivesWhole) {
  const std::string prompt = "Show me code, a table and a formula";
  for (LocalServerKind kind : kKinds) {
    SCOPED_TRACE(kind == LocalServerKind::Ollama ? "Ollama" : "LM Studio");
    LocalModelServer server(kind, {"qwen3-8b"});
    LocalServerFaults paced;
    paced.bytes_per_second = 64 * 1024;
    server.set_faults(paced);
    EXPECT_EQ(text_of(chat(server, kind, prompt, "qwen3-8b")), generated_reply(prompt));
    EXPECT_TRUE(server.wait_for_pours_to_end(std::chrono::seconds(20)));
    EXPECT_GT(server.poured_bytes(), generated_reply(prompt).size());
  }
}

// A reply set on the server answers whatever is asked, whole, whether it
// streams as it is or paced in pieces a second after a head sent at once.
TEST(LocalModelServers, ASetReplyArrivesWholeAsItIsOrPacedInPieces) {
  std::string reply = "A reply set for a long stream:\n\n```cpp\nint x = 1;\n```\n";
  for (int i = 0; i < 200; ++i) reply += " word" + std::to_string(i);
  const std::size_t pieces = reply_pieces(reply).size();
  LocalServerFaults paced;
  paced.pieces_per_second = 2000;
  paced.unpaced_pieces = pieces / 2;
  for (const LocalServerFaults& faults : {LocalServerFaults {}, paced}) {
    for (LocalServerKind kind : kKinds) {
      SCOPED_TRACE(std::string(kind == LocalServerKind::Ollama ? "Ollama" : "LM Studio") +
                   (faults.pieces_per_second ? ", paced" : ""));
      LocalModelServer server(kind, {"qwen3-8b"});
      server.set_faults(faults);
      server.set_reply(reply);
      EXPECT_EQ(text_of(chat(server, kind, "Show me code", "qwen3-8b")), reply);
      EXPECT_TRUE(server.wait_for_pours_to_end(std::chrono::seconds(20)));
      if (faults.pieces_per_second) EXPECT_GT(server.poured_bytes(), reply.size());
    }
  }
}

}  // namespace
}  // namespace ai::provider
