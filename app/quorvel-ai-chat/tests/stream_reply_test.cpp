// A streamed reply carried through a thread's whole chain against loopback
// servers of the three stream families, into a real SQLite file: the whole
// text arrives and is stored whatever the size of its pieces; a stopped
// reply keeps what was shown; an error keeps what streamed before it; a
// refused save ends the stream and writes nothing half; an Ollama answer
// without reply text tells the user what came instead.

#include "windows/ai_chat_window/xhelper/conversation/stream_reply.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "reply_family.h"
#include "testing/ollama_server.h"
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"

namespace stream_reply_test {

using namespace test_fixtures;
using quorvel_ai_chat::models::message::AsyncStatus;
using xdb::sqlite::Sql;
using xdb::sqlite::Statement;

// A reply of `count` pieces of `size` bytes each: ASCII with quotes, line
// breaks and a tab, and two-byte letters that no piece cuts in half.
std::vector<std::string> pieces(std::size_t size, std::size_t count) {
  static const std::string alphabet = "Lorem \"ipsum\"\n\tdolor sit amet, consectetur ";
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::string piece;
    while (piece.size() < size) {
      if (size >= 7 && piece.size() + 2 <= size && (at % 13) == 5) {
        piece += "\xc3\xa9";  // é
      } else {
        piece += alphabet[at % alphabet.size()];
      }
      ++at;
    }
    out.push_back(std::move(piece));
  }
  return out;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += t;
  return out;
}

struct OneReply {
  ReplyServer server;
  EngineHarness h;
  Entity<Thread> thread;

  OneReply(const ReplyFamily& family, ReplyScript script) : server(family, std::move(script)) {
    h.configure(family.kind, server.base_url());
    thread = h.add_thread(family.kind);
  }
  ~OneReply() { thread = {}; }

  std::string shown() { return text_of(h.messages(thread).at(1).content); }
  std::string stored() { return text_of(h.rows(h.thread_id(thread)).at(1).content); }
  bool showing_any() {
    auto messages = h.messages(thread);
    return messages.size() == 2 && messages[1].content;
  }
};

TEST(StreamReply, TheWholeReplyArrivesAndIsStoredWhateverTheSizeOfItsPieces) {
  struct Size {
    std::size_t bytes;
    std::size_t count;
  };
  const Size sizes[] = { { 1, 3000 }, { 7, 1500 }, { 64 * 1024, 6 } };
  for (const auto& family : reply_families()) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(family.name) + ", pieces of " + std::to_string(size.bytes) + " bytes");
      auto texts = pieces(size.bytes, size.count);
      OneReply r(family, { texts });
      r.h.send("go");
      ASSERT_TRUE(r.h.wait_done());
      const std::string expected = joined(texts);
      EXPECT_EQ(r.shown(), expected);
      EXPECT_EQ(r.stored(), expected);
      EXPECT_EQ(r.h.messages(r.thread)[1].async_status, AsyncStatus::succeeded());
      EXPECT_EQ(r.h.toasts(), std::vector<std::string> {});
    }
  }
}

// Stopped mid-stream, the reply keeps on screen and in its row what had
// been shown, though the saves had not caught up with it.
TEST(StreamReply, AStoppedReplyKeepsWhatWasShown) {
  for (const auto& family : reply_families()) {
    SCOPED_TRACE(family.name);
    OneReply r(family, { pieces(7, 40), std::chrono::milliseconds(5), ReplyEnd::Hold });
    r.h.send("go");
    ASSERT_TRUE(run_until(r.h.cx(), [&] { return r.server.log().total() == 280 && r.showing_any() && r.shown().size() == 280; }));
    const std::string shown = r.shown();
    r.h.cx().update([&](App& app) {
      auto reply = r.thread.read(app).message_vec_entity.read(app).at(1);
      quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::stop_generation(app, r.h.manager, reply);
    });
    EXPECT_TRUE(run_until(r.h.cx(), [&] { return r.server.wait_for_client_gone(std::chrono::milliseconds(0)); }));
    ASSERT_TRUE(r.h.wait_done());
    EXPECT_TRUE(run_until(r.h.cx(), [&] { return r.stored() == shown; })) << r.stored();
    EXPECT_EQ(r.shown(), shown);
    EXPECT_EQ(r.h.messages(r.thread)[1].async_status, AsyncStatus::initial());
    EXPECT_EQ(r.h.toasts(), std::vector<std::string> {});
  }
}

// A body cut short after some text: that text stays, shown and stored, and
// one toast tells the error.
TEST(StreamReply, AnErrorMidStreamKeepsWhatStreamedBeforeIt) {
  for (const auto& family : reply_families()) {
    SCOPED_TRACE(family.name);
    auto texts = pieces(7, 300);
    OneReply r(family, { texts, std::chrono::milliseconds(0), ReplyEnd::Cut });
    r.h.send("go");
    ASSERT_TRUE(r.h.wait_done());
    const std::string expected = joined(texts);
    EXPECT_EQ(r.shown(), expected);
    EXPECT_EQ(r.stored(), expected);
    auto toasts = r.h.toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].starts_with("Unexpected error: ")) << toasts[0];
    EXPECT_EQ(r.h.messages(r.thread)[1].async_status, AsyncStatus::succeeded());
  }
}

// The database refuses a save part-way through its transaction (a trigger
// on its second statement): nothing of that save remains, the error
// reaches the toast, and the stream ends although the server would go on.
TEST(StreamReply, ARefusedSaveEndsTheStreamAndWritesNothingHalf) {
  for (const auto& family : reply_families()) {
    SCOPED_TRACE(family.name);
    std::vector<std::string> texts = { "one ", "two " };
    for (int i = 0; i < 40; ++i) texts.push_back("three ");
    OneReply r(family, { texts, std::chrono::milliseconds(50), ReplyEnd::Hold });
    exec(r.h.db.pool, Statement(Sql("CREATE TRIGGER refuse_three BEFORE UPDATE OF provider_message_id ON messages "
                                    "WHEN (SELECT content FROM messages WHERE id = NEW.id) LIKE '%three%' "
                                    "BEGIN SELECT RAISE(ABORT, 'disk refused'); END")));
    r.h.send("count");
    ASSERT_TRUE(r.h.wait_done());
    EXPECT_TRUE(r.server.wait_for_client_gone(std::chrono::seconds(5)));
    const std::string stored = r.stored();
    EXPECT_EQ(stored.find("three"), std::string::npos) << stored;
    // What the saves before it wrote stays: a part of the reply before "three".
    EXPECT_TRUE(std::string_view("one two ").starts_with(stored) || stored == "<none>") << stored;
    EXPECT_NE(r.shown().find("three"), std::string::npos);
    auto toasts = r.h.toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].find("disk refused"), std::string::npos) << toasts[0];
    // The stream ended with the refusal, long before the server's last piece.
    EXPECT_LT(r.server.log().total(), joined(texts).size());
  }
}

// A server that answers the chat road in the generate form: no reply text,
// and the one toast says what arrived.
TEST(StreamReply, AnOllamaAnswerInTheGenerateFormTellsWhatArrived) {
  testing_support::OllamaServer server;
  server.set_script(testing_support::OllamaScript::stream(
      { R"({"model":"llama3.2","created_at":"t","response":"Hel","done":false})" "\n",
        R"({"model":"llama3.2","created_at":"t","response":"lo","done":true,"prompt_eval_count":3,"eval_count":2})" "\n" }));
  EngineHarness h;
  h.configure(ai::provider::ProviderKind::Ollama, server.base_url(), false);
  // The list the server's tags would give.
  h.cx().update([&](App& app) {
    h.app_state.read(app).provider(ai::provider::ProviderKind::Ollama).update(app, [](ai::provider::Provider& p, auto& c) {
      ai::provider::LanguageModel model;
      model.id = model.name = xstd::SharedString("llama3.2");
      model.input_modalities = model.output_modalities = { ai::provider::Modality::Text };
      model.is_enabled = true;
      p.set_fetched_models({ ai::provider::ModelEntry(model) });
      c.notify();
    });
  });
  h.cx().run_until_parked();
  Entity<Thread> thread = h.add_thread(ai::provider::ProviderKind::Ollama);
  h.send("go");
  ASSERT_TRUE(h.wait_done());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(h.toasts(), std::vector<std::string> {
                            "Ollama sent no reply text: 2 records arrived in the generate form (\"response\" fields, no \"message\")" });
  EXPECT_EQ(text_of(h.messages(thread).at(1).content), "<none>");
  thread = {};
}

}  // namespace stream_reply_test
