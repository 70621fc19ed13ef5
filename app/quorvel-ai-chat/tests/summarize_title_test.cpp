// Title summarising end to end: a loopback chat-completions server answers
// the threads and the title request, the name reaches the SQLite row, the
// conversation and its sidebar preview.

#include "windows/ai_chat_window/xhelper/conversation/summarize_title.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine_fixture.h"
#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "testing/media_server.h"

namespace summarize_title_test {

using namespace test_fixtures;
using quorvel_ai_chat::models::ConversationPreview;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::kSummarizeTitlePrompt;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::send_conversation_threads_message;
using quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation::TitleTarget;
using testing_support::HttpServer;
using testing_support::Reply;
using testing_support::ReplyStream;
using testing_support::ServedRequest;
using testing_support::chat_chunk_line;

constexpr std::string_view kFirstReply = "Plans for a weekend trip";

std::string sse(std::vector<std::string> texts) {
  std::string out;
  for (const auto& t : texts) out += chat_chunk_line(t);
  return out + "data: [DONE]\n\n";
}

struct TitleHarness {
  EngineHarness h;
  Entity<EntityList<ConversationPreview>> previews;

  TitleHarness() {
    h.cx().update([&](App& app) {
      previews = app.new_entity<EntityList<ConversationPreview>>([](auto&) { return EntityList<ConversationPreview> {}; });
      for (std::int64_t id : { h.conversation_id + 100, h.conversation_id }) {
        auto p = app.new_entity<ConversationPreview>([&](auto&) {
          ConversationPreview preview;
          preview.id = id;
          return preview;
        });
        previews.update(app, [&](auto& list, auto&) { list.push_back(p); });
      }
    });
  }
  ~TitleHarness() {
    h.cx().update([&](App&) { previews = {}; });
  }

  xstd::SharedString xai_language_model(std::size_t index) {
    return h.cx().update([&](App& app) {
      std::vector<xstd::SharedString> ids;
      for (const auto* m : quorvel_ai_chat::app::app_state::read_provider_models(app, h.app_state.read(app).provider_models)) {
        if (m->provider.kind() == ProviderKind::XAI && m->model.language() && m->model.is_enabled()) ids.push_back(m->model_id());
      }
      EXPECT_GT(ids.size(), index);
      return ids.at(index);
    });
  }

  // A new conversation's first message, to one xAI thread on `server`.
  void send_first_message(const HttpServer& server) {
    h.configure(ProviderKind::XAI, server.url("/").substr(0, server.url("/").size() - 1));
    h.add_thread(ProviderKind::XAI);
    send(true);
  }

  void send(bool new_conversation) {
    h.cx().update([&](App& app) {
      std::optional<TitleTarget> title;
      if (new_conversation) title = TitleTarget { h.conversation.downgrade(), previews.downgrade(), h.app_state.state.downgrade() };
      send_conversation_threads_message(app, xstd::SharedString("Where shall we go?"), {}, false, h.conversation, h.manager,
                                        h.toaster, h.app_state.state, std::move(title));
    });
  }

  struct Stored {
    std::optional<std::string> name;
    std::string updated_at;
  };
  Stored stored() {
    return h.db.pool
        .run_blocking([&](xdb::sqlite::Connection& c) -> xstd::Result<Stored> {
          xdb::sqlite::Statement select(xdb::sqlite::Sql(R"(SELECT "name", "updated_at" FROM "conversations" WHERE "id" = ?)"),
                                        { h.conversation_id });
          auto row = TRY(c.fetch_one(select));
          auto name = TRY(row.try_get_string("name"));
          auto updated_at = TRY(row.try_get_string("updated_at"));
          return Stored { std::move(name), updated_at.value_or("") };
        })
        .value();
  }
  std::optional<std::string> shown_name() {
    return h.cx().update([&](App& app) -> std::optional<std::string> {
      auto n = h.conversation.read(app).name;
      return n ? std::optional(n->into_string()) : std::nullopt;
    });
  }
  std::vector<std::optional<std::string>> preview_names() {
    return h.cx().update([&](App& app) {
      std::vector<std::optional<std::string>> out;
      for (const auto* p : loom::app::read_entity_list(app, previews)) {
        out.push_back(p->name ? std::optional(p->name->into_string()) : std::nullopt);
      }
      return out;
    });
  }
};

bool is_title_request(const ServedRequest& r) { return r.body.find("Summarize title") != std::string::npos; }

TEST(SummarizeTitle, TheFirstThreadNamesANewConversationEvenWhenTheSecondAnswersFirst) {
  std::atomic<bool> release_first { false };
  HttpServer server;
  std::string first_model;
  server.route("POST", "/v1/chat/completions", [&](const ServedRequest& r) {
    if (is_title_request(r)) return Reply::text(sse({ "Weekend\n", "Trip Plans" }));
    if (r.body.find("\"" + first_model + "\"") != std::string::npos) {
      return Reply::streamed([&](ReplyStream& out) {
        while (!release_first.load()) {
          if (!out.pause(std::chrono::milliseconds(5))) return;
        }
        out.write(sse({ std::string(kFirstReply) }));
      });
    }
    return Reply::text(sse({ "Second thread answer" }));
  });

  TitleHarness t;
  t.h.configure(ProviderKind::XAI, server.url("/").substr(0, server.url("/").size() - 1));
  first_model = t.xai_language_model(0).into_string();
  quorvel_ai_chat::db::thread::ThreadSettings second_settings;
  second_settings.model_id = t.xai_language_model(1);
  auto first = t.h.add_thread(ProviderKind::XAI);
  auto second = t.h.add_thread(ProviderKind::XAI, second_settings);
  const auto before = t.stored();
  t.send(true);

  // The second thread ends before the first has said a word: no title yet.
  ASSERT_TRUE(run_until(t.h.cx(), [&] { return t.h.running() == 1; }));
  EXPECT_EQ(text_of(t.h.rows(t.h.thread_id(second))[1].content), "Second thread answer");
  release_first = true;
  ASSERT_TRUE(t.h.wait_done());
  ASSERT_TRUE(run_until(t.h.cx(), [&] { return t.shown_name().has_value(); }));

  // Line feeds go, nothing else changes.
  EXPECT_EQ(t.stored().name, "WeekendTrip Plans");
  EXPECT_EQ(t.stored().updated_at, before.updated_at);
  EXPECT_EQ(t.shown_name(), "WeekendTrip Plans");
  EXPECT_EQ(t.preview_names(), (std::vector<std::optional<std::string>> { std::nullopt, "WeekendTrip Plans" }));
  EXPECT_EQ(t.h.toasts(), std::vector<std::string> {});

  // Exactly one title request, to the first thread's model, with the exact prompt.
  std::vector<ServedRequest> titles;
  for (const auto& r : server.requests()) {
    if (is_title_request(r)) titles.push_back(r);
  }
  ASSERT_EQ(titles.size(), 1u);
  // The text form, not a part list: the content is one JSON string.
  std::string expected = "\"content\":\"" + std::string(kSummarizeTitlePrompt) + "\\n" + std::string(kFirstReply) + "\"}";
  EXPECT_NE(titles[0].body.find(expected), std::string::npos) << titles[0].body;
  EXPECT_NE(titles[0].body.find("\"" + first_model + "\""), std::string::npos) << titles[0].body;
  EXPECT_EQ(titles[0].body.find("Second thread answer"), std::string::npos) << titles[0].body;
  EXPECT_EQ(titles[0].body.find("Where shall we go?"), std::string::npos) << titles[0].body;
}

// A reply far longer than a title needs is titled from its opening, cut
// where a character begins.
TEST(SummarizeTitle, ALongReplyIsTitledFromItsOpening) {
  std::string reply = "x";
  for (int i = 0; i < 20000; ++i) reply += "\u00e9";
  HttpServer server;
  server.route("POST", "/v1/chat/completions", [&](const ServedRequest& r) {
    if (is_title_request(r)) return Reply::text(sse({ "Accents" }));
    return Reply::text(sse({ reply }));
  });
  TitleHarness t;
  t.send_first_message(server);
  ASSERT_TRUE(t.h.wait_done());
  ASSERT_TRUE(run_until(t.h.cx(), [&] { return t.shown_name().has_value(); }));
  EXPECT_EQ(t.shown_name(), "Accents");
  std::vector<ServedRequest> titles;
  for (const auto& r : server.requests())
    if (is_title_request(r)) titles.push_back(r);
  ASSERT_EQ(titles.size(), 1u);
  // 16 KiB would end within the 8192nd accent: the text stops before it.
  std::string opening = "x";
  for (int i = 0; i < 8191; ++i) opening += "\u00e9";
  EXPECT_NE(titles[0].body.find(opening + "\""), std::string::npos);
  EXPECT_EQ(titles[0].body.find(opening + "\u00e9"), std::string::npos);
  EXPECT_LT(titles[0].body.size(), 20000u);
}

// A title the model wraps in control characters, a right-to-left override
// and white space is stored and shown as the words alone.
TEST(SummarizeTitle, TheTitleKeepsNoControlCharactersNorDirectionOverrides) {
  HttpServer server;
  server.route("POST", "/v1/chat/completions", [&](const ServedRequest& r) {
    if (is_title_request(r))
      return Reply::text(sse({ " \x07Trip\x1b", std::string("\0", 1) + " \u2066Plans\u202e\u2069\x7f \xc2\x9b\n" }));
    return Reply::text(sse({ "A reply" }));
  });
  TitleHarness t;
  t.send_first_message(server);
  ASSERT_TRUE(t.h.wait_done());
  ASSERT_TRUE(run_until(t.h.cx(), [&] { return t.shown_name().has_value(); }));
  EXPECT_EQ(t.stored().name, "Trip Plans");
  EXPECT_EQ(t.shown_name(), "Trip Plans");
  EXPECT_EQ(t.preview_names(), (std::vector<std::optional<std::string>> { std::nullopt, "Trip Plans" }));
}

// A title request that fails changes nothing and shows nothing: no toast,
// no name (not even an empty one) in the row, the conversation or its
// preview.
TEST(SummarizeTitle, AFailedTitleRequestLeavesTheNameAsItWasAndSaysNothing) {
  struct Case {
    const char* name;
    Reply title_reply;
  };
  const std::vector<Case> cases = {
    { "error status", Reply::json(R"({"error":"Title service down"})", 500) },
    // A stream cut before its first word ends with an error item only.
    { "reply cut before any text", Reply::streamed([](ReplyStream& out) { out.abort(); }, "text/event-stream") },
    // Nothing a name keeps: control characters, an override, white space.
    { "reply of no name", Reply::text(sse({ "\x1b\x07 \u202e\n", std::string("\0", 1) })) },
  };
  for (const Case& c : cases) {
    HttpServer server;
    server.route("POST", "/v1/chat/completions", [&](const ServedRequest& r) {
      if (is_title_request(r)) return c.title_reply;
      return Reply::text(sse({ "A reply" }));
    });
    TitleHarness t;
    t.send_first_message(server);
    ASSERT_TRUE(t.h.wait_done()) << c.name;
    ASSERT_TRUE(run_until(t.h.cx(), [&] {
      for (const auto& r : server.requests())
        if (is_title_request(r)) return true;
      return false;
    })) << c.name;
    // Whatever the title work would write, it has had the time to write it.
    EXPECT_FALSE(run_until(t.h.cx(), [&] { return t.stored().name.has_value() || t.shown_name().has_value(); },
                           std::chrono::seconds(2)))
        << c.name;
    EXPECT_EQ(t.stored().name, std::nullopt) << c.name;
    EXPECT_EQ(t.preview_names(), (std::vector<std::optional<std::string>> { std::nullopt, std::nullopt })) << c.name;
    EXPECT_EQ(t.h.toasts(), std::vector<std::string> {}) << c.name;
  }
}

// An answer that runs on past any title is left unread as soon as it is
// longer than one: the client leaves, and the name stays as it was.
TEST(SummarizeTitle, AnAnswerThatRunsOnIsNoTitleAndIsLeftUnread) {
  std::atomic<bool> client_left { false };
  std::atomic<bool> script_done { false };
  HttpServer server;
  server.route("POST", "/v1/chat/completions", [&](const ServedRequest& r) {
    if (!is_title_request(r)) return Reply::text(sse({ "A reply" }));
    return Reply::streamed([&](ReplyStream& out) {
      const std::string words = chat_chunk_line("and again ");
      int i = 0;
      while (i < 100000 && out.write(words)) ++i;
      client_left = i < 100000;
      script_done = true;
    });
  });
  TitleHarness t;
  t.send_first_message(server);
  ASSERT_TRUE(t.h.wait_done());
  ASSERT_TRUE(run_until(t.h.cx(), [&] { return script_done.load(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(client_left.load());
  for (int i = 0; i < 50; ++i) t.h.cx().run_until_parked();
  EXPECT_EQ(t.stored().name, std::nullopt);
  EXPECT_EQ(t.shown_name(), std::nullopt);
  EXPECT_EQ(t.h.toasts(), std::vector<std::string> {});
}

struct NoTitleCase {
  const char* name;
  bool new_conversation;
  int reply_status;       // the reply's status; 200 streams a reply
  bool image_model_first;  // the first thread bound to an image model
  std::vector<std::string> toasts;
};

class NoTitle : public ::testing::TestWithParam<NoTitleCase> {};

TEST_P(NoTitle, LeavesTheNameAsItWas) {
  const NoTitleCase& c = GetParam();
  HttpServer server;
  server.route("POST", "/v1/chat/completions", [&](const ServedRequest& r) {
    if (is_title_request(r)) return Reply::text(sse({ "Unwanted title" }));
    if (c.reply_status != 200) return Reply::json(R"({"error":"Server melted"})", c.reply_status);  // xAI's form
    return Reply::text(sse({ "A reply" }));
  });
  // The image thread's answer: an image, and no title from it.
  server.route("GET", "/image.png", Reply::text(testing_support::png_bytes("image")));
  server.route("POST", "/v1/images/generations", Reply::json(R"({"data":[{"url":")" + server.url("/image.png") + R"("}]})"));
  TitleHarness t;
  t.h.configure(ProviderKind::XAI, server.url("/").substr(0, server.url("/").size() - 1));
  if (c.image_model_first) {
    xstd::SharedString image_model = t.h.cx().update([&](App& app) {
      for (const auto* m : quorvel_ai_chat::app::app_state::read_provider_models(app, t.h.app_state.read(app).provider_models)) {
        if (m->provider.kind() == ProviderKind::XAI && m->model.image()) return m->model_id();
      }
      ADD_FAILURE() << "no image model";
      return xstd::SharedString();
    });
    quorvel_ai_chat::db::thread::ThreadSettings settings;
    settings.model_id = image_model;
    t.h.add_thread(ProviderKind::XAI, settings);
  }
  t.h.add_thread(ProviderKind::XAI);
  t.send(c.new_conversation);
  ASSERT_TRUE(t.h.wait_done());
  // Let any title work that was (wrongly) started finish.
  for (int i = 0; i < 50; ++i) t.h.cx().run_until_parked();
  EXPECT_EQ(t.h.toasts(), c.toasts);
  for (const auto& r : server.requests()) EXPECT_FALSE(is_title_request(r)) << r.body;
  EXPECT_EQ(t.stored().name, std::nullopt);
  EXPECT_EQ(t.shown_name(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoTitle,
    ::testing::Values(NoTitleCase { "SecondMessageOfAnExistingConversation", false, 200, false, {} },
                      NoTitleCase { "FailedFirstReply", true, 500, false, { "API error: Server melted" } },
                      NoTitleCase { "ImageModelFirst", true, 200, true, {} }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace summarize_title_test
