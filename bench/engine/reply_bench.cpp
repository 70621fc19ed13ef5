// Streamed replies from a loopback chat-completions server carried through
// a thread's whole chain into a real SQLite file: 10,000 events of 5 bytes
// and 100,000 events of 4 bytes, sent as fast as the server writes them.
// Reports the whole reply's time, the time per event over its first and its
// last thousand events, the bytes the saves handed to SQLite (logged by a
// trigger) and the bytes the process wrote, and how far the resident
// memory rose above what it was before the reply.
//
//   build/release/bench/engine/reply_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state/app_state.h"
#include "common/brief_run.h"
#include "common/proc_value.h"
#include "db/conversation/create_conversation.h"
#include "db/main_db.h"
#include "db/thread/create_thread.h"
#include "db/xinit.h"
#include "default-http-client/default_http_client.h"
#include "loom-testing/test_app_context.h"
#include "models/conversation/conversation.h"
#include "syntax/syntax_manager.h"
#include "testing/chat_completions_server.h"
#include "testing/http_server.h"
#include "testing/temp_dir.h"
#include "windows/ai_chat_window/message_task_manager.h"
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "xruntime/xruntime.h"

namespace {

using namespace quorvel_ai_chat;
using loom::app::App;
using loom::app::Entity;
using loom::app::EntityList;
using models::thread::Thread;
using Clock = std::chrono::steady_clock;

// Counted in events, not bytes. report multiplies it by the event size, so each timed span covers
// 5,000 bytes of the 5-byte case and 4,000 of the 4-byte one.
constexpr std::size_t kWindow = 1000;

// The peak resident size starts again from the current one.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The figures of one run. one_reply fills them while its app is alive, and report reads them after
// everything behind them has been torn down.
struct Reply {
  // The reply's length each time the thread was told it changed.
  std::vector<std::pair<Clock::time_point, std::size_t>> shown;
  // From just before the send until no task is left running, so work done after the last event
  // counts too.
  double seconds { 0 };
  // The sum of the content's whole length at each save, not of what was added. A reply saved at
  // 100, 200 and 300 bytes counts 600, so this can be far above reply_bytes.
  std::int64_t handed_bytes { 0 };
  // Updates of the content column on any message row. Inserts do not fire the trigger and are not
  // counted.
  std::int64_t saves { 0 };
  std::int64_t written_bytes { 0 };
  std::int64_t rss_growth_kib { 0 };
  std::size_t reply_bytes { 0 };
};

// A chat-completions server that writes each event as it goes, so that
// the server's own memory does not grow with the reply.
struct ReplyServer {
  // piece_bytes must be at least 1, since the resize below takes one off an unsigned number. Both
  // lambdas copy the two counts, because the constructor's parameters are gone by the time a
  // request is served.
  ReplyServer(std::size_t events, std::size_t piece_bytes) {
    server.route("POST", "/v1/chat/completions", [=](const testing_support::ServedRequest&) {
      return testing_support::Reply::streamed([=](testing_support::ReplyStream& out) {
        for (std::size_t i = 0; i < events; ++i) {
          std::string piece = "tok" + std::to_string(i % 10);
          // Pads or cuts to leave room for the trailing space. With 5 bytes, event 13 is "tok3 ";
          // with 4 the digit is cut off and each event is "tok ".
          piece.resize(piece_bytes - 1, 'k');
          // A failed write ends the stream without the closing [DONE] line.
          if (!out.write(testing_support::chat_chunk_line(piece + " "))) return;
        }
        out.write("data: [DONE]\n\n");
      });
    });
  }
  std::string base_url() const { return server.url(""); }
  testing_support::HttpServer server;
};

// Does one whole run on a fresh server, folder, database and app, so runs share no stored state.
// The server and the folder are declared first and therefore destroyed last, after the pool and
// the client that use them.
Reply one_reply(std::size_t events, std::size_t piece_bytes) {
  ReplyServer server(events, piece_bytes);

  testing_support::TempDir dir;
  auto pool = db::xinit(dir.path()).pool;
  // The trigger is in place before any message exists, so it sees each later update. The cast to
  // BLOB makes SQLite's length count bytes; on text it would count characters.
  auto conversation_id = pool.run_blocking([](xdb::sqlite::Connection& c) -> xstd::Result<std::int64_t> {
                               // The bytes every save hands SQLite, logged beside it.
                               TRY(c.execute_script(xdb::sqlite::Sql(
                                   "CREATE TABLE bench_saves (bytes integer); "
                                   "CREATE TRIGGER bench_log_saves AFTER UPDATE OF content ON messages BEGIN "
                                   "INSERT INTO bench_saves VALUES (length(CAST(NEW.content AS BLOB))); END")));
                               return db::conversation::create_conversation(c, std::nullopt, false, false);
                             }).value();
  loom_testing::TestAppContext cx;
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  std::shared_ptr<http_client::HttpClient> client = default_http_client::DefaultHttpClient::create(options);
  Reply reply;
  // The length report demands before it gives any figures: 10,000 events of 5 bytes make 50,000,
  // and 100,000 of 4 make 400,000.
  reply.reply_bytes = events * piece_bytes;
  // These handles are declared outside the updates because the setup, the send and the polling
  // loop all need them. They are emptied by hand before the context is released.
  Entity<app::app_state::AppState> state;
  Entity<models::conversation::Conversation> conversation;
  Entity<windows::ai_chat_window::MessageTaskManager> manager;
  Entity<windows::xtoaster::Toaster> toaster;
  Entity<Thread> thread;
  loom::app::Subscription watch;
  cx.update([&](App& app) {
    xruntime::init(app);
    app.set_http_client(client);
    app.set_global(db::main_db::MainDB { pool });
    app.set_global(syntax::SyntaxManager {});
    windows::ai_chat_window::xhelper::conversation::SendSettings settings;
    settings.files_dir = dir / "files";
    app.set_global(std::move(settings));
    app::app_state::AppStateOptions state_options;
    state_options.config_path = dir / "app_config.json";
    state_options.read_github_token_from_environment = false;
    state = app.new_entity<app::app_state::AppState>(
        [&](auto& c) { return app::app_state::AppState::create(client, c, state_options); });
    state.read(app).provider(ai::provider::ProviderKind::XAI).update(app, [&](ai::provider::Provider& p, auto& c) {
      p.set_api_url(xstd::SharedString(server.base_url()));
      p.set_api_key(xstd::SharedString("sk-bench"));
      c.notify();
    });
  });
  // Runs what the provider's change set off before the next update reads the list of models.
  cx.run_until_parked();
  cx.update([&](App& app) {
    db::thread::ThreadSettings settings;
    settings.provider_id = xstd::SharedString("x-ai");
    // Takes the provider's first language model. Which one it is does not matter to the server,
    // whose handler ignores the request's contents.
    for (const auto* m : app::app_state::read_provider_models(app, state.read(app).provider_models)) {
      if (m->provider.kind() == ai::provider::ProviderKind::XAI && m->model.language()) {
        settings.model_id = m->model_id();
        break;
      }
    }
    // The row is created first and its id copied into the in-memory thread below, so both stand
    // for the same thread.
    auto id = pool.run_blocking([&](xdb::sqlite::Connection& c) {
                    return db::thread::create_thread(c, conversation_id, settings);
                  }).value();
    // The list starts empty. The observer below counts on that when it takes a size of two to mean
    // the sent message and its reply.
    auto messages = app.new_entity<models::thread::MessageList>([](auto&) { return models::thread::MessageList {}; });
    thread = app.new_entity<Thread>([&](auto&) {
      Thread t;
      t.row.id = id;
      t.row.conversation_id = conversation_id;
      t.row.provider_id = settings.provider_id;
      t.row.model_id = settings.model_id;
      t.message_vec_entity = messages;
      return t;
    });
    auto threads = app.new_entity<EntityList<Thread>>([&](auto&) { return EntityList<Thread> { thread }; });
    conversation = app.new_entity<models::conversation::Conversation>([&](auto&) {
      models::conversation::Conversation c;
      c.id = conversation_id;
      c.thread_vec_entity = threads;
      return c;
    });
    manager = app.new_entity<windows::ai_chat_window::MessageTaskManager>([](auto&) { return windows::ai_chat_window::MessageTaskManager {}; });
    toaster = app.new_entity<windows::xtoaster::Toaster>([](auto&) { return windows::xtoaster::Toaster {}; });
    // The streaming stage notifies the thread as events reach the message.
    watch = app.observe(thread, [&](Entity<Thread> t, App& a) {
      const auto& list = t.read(a).message_vec_entity.read(a);
      // Notifications that come before the reply has joined the list are passed over.
      if (list.size() == 2) {
        const auto& m = list[1].read(a);
        // Keeps only the time and the length, so the log itself stays small. One notification may
        // cover several events, and the log can then have fewer entries than there were events.
        if (m.content && m.content->text()) reply.shown.emplace_back(Clock::now(), m.content->text()->size());
      }
      return true;
    });
  });
  const std::int64_t written_before = proc_value::read("/proc/self/io", "write_bytes:");
  // Must come before the send and after the setup. Otherwise VmHWM, read at the end, could still
  // hold a peak reached while the app was being built.
  reset_peak_rss();
  const std::int64_t rss_before = proc_value::read("/proc/self/status", "VmRSS:");
  const auto begin = Clock::now();
  cx.update([&](App& app) {
    windows::ai_chat_window::xhelper::conversation::send_conversation_threads_message(
        app, "Count to ten thousand", {}, false, conversation, manager, toaster, state);
  });
  // A bound against a hang. When it runs out the loop just stops, and report turns away a reply
  // that is not whole.
  auto deadline = Clock::now() + std::chrono::minutes(30);
  // The first check comes straight after the send, so the loop relies on the task being counted by
  // then. The short sleep leaves time to the threads that bring in the reply, at the cost of up to
  // about 200 microseconds in the measured time.
  while (cx.update([&](App& app) { return manager.read(app).running_task_count(); }) > 0 && Clock::now() < deadline) {
    cx.run_until_parked();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  reply.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  // The peak since the reset, less the size before the send. Both are for the whole process, which
  // the server shares.
  reply.rss_growth_kib = proc_value::read("/proc/self/status", "VmHWM:") - rss_before;
  reply.written_bytes = proc_value::read("/proc/self/io", "write_bytes:") - written_before;
  auto saved = pool.run_blocking([](xdb::sqlite::Connection& c) {
    return c.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("SELECT count(*) AS n, sum(bytes) AS bytes FROM bench_saves")));
  });
  if (saved.ok()) {
    // Over an empty log count gives 0 but sum gives NULL, which value_or turns into 0.
    reply.saves = saved->try_get_i64("n").value().value_or(0);
    reply.handed_bytes = saved->try_get_i64("bytes").value().value_or(0);
  }
  // The observer goes first, as its callback writes into the local reply. The entity handles
  // follow, all before the context that holds the entities is released.
  watch = {};
  thread = {};
  conversation = {};
  manager = {};
  toaster = {};
  state = {};
  cx.release();
  return reply;
}

// The time it took the reply to grow from `from` to `to` bytes, as seen at
// the thread's notifications.
double seconds_between(const Reply& r, std::size_t from, std::size_t to) {
  Clock::time_point a {}, b {};
  bool have_a = false;
  // Relies on the entries being in time order. Lengths can jump past a bound, so the first entry
  // at or above it counts; if one jump passes both bounds, the result is 0. The caller must know
  // that `to` was reached, or `b` is never set.
  for (const auto& [when, bytes] : r.shown) {
    if (!have_a && bytes >= from) {
      a = when;
      have_a = true;
    }
    if (bytes >= to) {
      b = when;
      break;
    }
  }
  return std::chrono::duration<double>(b - a).count();
}

void report(benchmark::State& state, const Reply& r, std::size_t events, std::size_t piece_bytes) {
  // The empty check must stay first, since back() on an empty vector is undefined. Passing this
  // also guarantees that seconds_between finds both ends of its spans.
  if (r.shown.empty() || r.shown.back().second < r.reply_bytes) {
    state.SkipWithError("the reply did not arrive whole");
    return;
  }
  const std::size_t window = kWindow * piece_bytes;
  // Starts at the first event's arrival, so the wait for the server's answer is left out: from 5
  // to 5,000 bytes in the 5-byte case.
  const double first = seconds_between(r, piece_bytes, window);
  // From 45,000 to 50,000 bytes in the 5-byte case. The reply must have at least kWindow events,
  // or the unsigned subtraction wraps around.
  const double last = seconds_between(r, r.reply_bytes - window, r.reply_bytes);
  state.counters["events"] = static_cast<double>(events);
  state.counters["reply_bytes"] = static_cast<double>(r.reply_bytes);
  state.counters["reply_s"] = r.seconds;
  // Milliseconds for a thousand events read directly as microseconds per event: 20 here means 20
  // microseconds each.
  state.counters["first_1000_ms"] = first * 1e3;
  state.counters["last_1000_ms"] = last * 1e3;
  state.counters["saves"] = static_cast<double>(r.saves);
  state.counters["handed_to_sqlite_bytes"] = static_cast<double>(r.handed_bytes);
  state.counters["process_bytes_written"] = static_cast<double>(r.written_bytes);
  state.counters["rss_growth_mib"] = static_cast<double>(r.rss_growth_kib) / 1024.0;
  // For example, a growth of 4,000 KiB over a reply of 400,000 bytes gives 10.24.
  state.counters["rss_growth_per_reply_byte"] = static_cast<double>(r.rss_growth_kib) * 1024.0 / static_cast<double>(r.reply_bytes);
}

void BM_Reply(benchmark::State& state) {
  const auto events = static_cast<std::size_t>(state.range(0));
  const auto piece_bytes = static_cast<std::size_t>(state.range(1));
  Reply last;
  for (auto _ : state) {
    // The setup and teardown inside this call stay out of the benchmark's time, because only the
    // reply's own seconds are handed over. With several iterations the counters describe the last
    // one.
    last = one_reply(events, piece_bytes);
    state.SetIterationTime(last.seconds);
  }
  report(state, last, events, piece_bytes);
}
BENCHMARK(BM_Reply)
    ->Args({ 10'000, 5 })
    ->Args({ 100'000, 4 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brief_run::iterations(1));

}  // namespace
