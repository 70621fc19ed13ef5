// The whole program closed through its window (see program_trial.h) while
// its background work is out: a deletion, a rename, a new conversation's
// first message and a title, each waiting on a database another connection
// holds, and a send waiting on the page its message links. No task holds a
// part of the window while it waits, so every run ends by itself with
// status 0 (a handle left behind would stop the program with the leak
// check's report), and what waited was not half written.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "program_trial.h"
#include "testing/http_server.h"
#include "testing/ollama_server.h"

namespace {

using namespace std::chrono_literals;
using namespace program_trial;
using testing_support::Reply;

// Longer than any run below; each ends when its client leaves.
constexpr auto kStall = 120s;

// A write lock on the database from a connection of its own, on a thread of
// its own, until the destructor: the program's writes wait on it meanwhile.
class HeldDatabase {
 public:
  explicit HeldDatabase(const std::filesystem::path& file) {
    m_thread = std::thread([this, file] {
      xdb::sqlite::ConnectOptions options;
      options.filename = file.string();
      auto conn = xdb::sqlite::Connection::open(options);
      std::optional<xdb::sqlite::Transaction> tx;
      if (conn.ok()) {
        auto began = conn.value().begin();
        if (began.ok()) tx.emplace(std::move(began).value());
      }
      std::unique_lock lock(m_mutex);
      m_locked = tx.has_value();
      m_ready = true;
      m_changed.notify_all();
      m_changed.wait(lock, [&] { return m_done; });
      if (tx) (void)tx->rollback();
    });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ready; });
  }
  ~HeldDatabase() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  bool locked() const { return m_locked; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ready { false };
  bool m_locked { false };
  bool m_done { false };
  std::thread m_thread;
};

// A model server of the test's own, speaking Ollama's wire format: one
// model, and every chat answered with "Hel", "lo" at once, but those after
// the first wait for the test to let them go.
class GatedModel {
 public:
  GatedModel() {
    server.route("GET", "/api/tags",
                 Reply::json(R"({"models":[{"name":"llama3.2","modified_at":"2025-01-01T00:00:00Z","size":2019393189}]})"));
    server.route("POST", "/api/chat", [gate = m_gate](const testing_support::ServedRequest&) {
      const bool first = gate->chats.fetch_add(1) == 0;
      return Reply::streamed(
          [gate, first](testing_support::ReplyStream& out) {
            if (!first) {
              std::unique_lock lock(gate->mutex);
              if (!gate->changed.wait_for(lock, kStall, [&] { return gate->open; })) return;
            }
            out.write(testing_support::ollama_chat_line("Hel"));
            out.write(testing_support::ollama_chat_line("lo"));
            out.write(testing_support::ollama_done_line(26, 2));
            if (!first) ++gate->served;
          },
          "application/x-ndjson");
    });
  }
  ~GatedModel() { let_go(); }
  void let_go() {
    {
      std::lock_guard lock(m_gate->mutex);
      m_gate->open = true;
    }
    m_gate->changed.notify_all();
  }
  int chats() const { return m_gate->chats.load(); }
  // The chats let go and answered whole.
  int served() const { return m_gate->served.load(); }

  testing_support::HttpServer server;

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open { false };
    std::atomic<int> chats { 0 };
    std::atomic<int> served { 0 };
  };
  std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

// Closed through its window: by itself, with status 0 and no handle left.
void close_and_expect_a_clean_end(Trial& t, const char* step) {
  SCOPED_TRACE(step);
  EXPECT_TRUE(t.close());
  EXPECT_EQ(t.output().find("Leaked handle"), std::string::npos) << t.output();
}

// A fresh home whose settings name the model server, started once: the
// example conversations are there.
bool first_start(Trial& t, const std::string& model_url) {
  std::ofstream(t.config_file()) << "{\"ollama_api_url\":\"" << model_url << "\"}";
  if (!t.start()) return false;
  const bool onboarded = t.settle([&] { return t.count("SELECT count(*) FROM conversations") == 6; });
  return t.close() && onboarded;
}

TEST(ProgramQuit, WhileTheDatabaseIsHeldADeletionARenameOrASendWaits) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  GatedModel model;
  ASSERT_TRUE(first_start(t, model.server.url(""))) << t.output();
  const std::int64_t conversations = t.count("SELECT count(*) FROM conversations");

  // The third conversation of the sidebar deleted by its menu: it leaves
  // the sidebar at once, its rows wait.
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.choose_from_menu_of(140, 178, 180, 271, kDeleteButton);
  t.shot("quit-01-delete-dialog");
  {
    HeldDatabase held(t.db_file());
    ASSERT_TRUE(held.locked());
    t.click_at(kDeleteButton.first, kDeleteButton.second);
    t.still_picture();
    t.shot("quit-02-deleted");
    close_and_expect_a_clean_end(t, "a deletion waiting on the database");
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations"), conversations);

  // The same one renamed in its drawer.
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.choose_from_menu_of(140, 178, 186, 239, kRenameName);
  t.rename_to("Held name");
  t.shot("quit-03-rename");
  {
    HeldDatabase held(t.db_file());
    ASSERT_TRUE(held.locked());
    t.click_at(837, 192);
    t.still_picture();
    close_and_expect_a_clean_end(t, "a rename waiting on the database");
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE name = 'Held name'"), 0);

  // A first message: its new conversation waits to be written.
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.type_first_message("Hello there");
  {
    HeldDatabase held(t.db_file());
    ASSERT_TRUE(held.locked());
    t.keys({"Return"});
    t.shot("quit-04-new-conversation-waits");
    close_and_expect_a_clean_end(t, "a new conversation waiting on the database");
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations"), conversations);
  EXPECT_EQ(model.chats(), 0);
}

TEST(ProgramQuit, WhileAServerKeepsItWaitingASendOrATitleWaits) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  GatedModel model;
  testing_support::HttpServer pages;
  pages.route("GET", "/slow", [](const testing_support::ServedRequest&) {
    return Reply::streamed([](testing_support::ReplyStream& out) { out.pause(kStall); }, "text/html");
  });
  ASSERT_TRUE(first_start(t, model.server.url(""))) << t.output();

  // A message whose linked page does not answer: the send waits on it
  // before any request to the model.
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.type_first_message("Read " + pages.url("/slow") + " please");
  t.keys({"Return"});
  ASSERT_TRUE(t.settle([&] { return pages.request_count() == 1; })) << t.output();
  t.shot("quit-05-page-waits");
  EXPECT_EQ(model.chats(), 0);
  close_and_expect_a_clean_end(t, "a send waiting on its linked page");

  // A whole reply, then its conversation's title: the model answers the
  // title while the database is held, and the title's write waits.
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.type_first_message("Name this conversation");
  t.keys({"Return"});
  ASSERT_TRUE(t.settle([&] { return model.chats() == 2; })) << t.output();
  {
    HeldDatabase held(t.db_file());
    ASSERT_TRUE(held.locked());
    model.let_go();
    ASSERT_TRUE(t.settle([&] { return model.served() == 1; })) << t.output();
    t.shot("quit-06-title-waits");
    close_and_expect_a_clean_end(t, "a title waiting on the database");
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE name = 'Hello'"), 0);
}

}  // namespace
