// The chat database under load: 100,000 messages across 1,000 threads of one
// conversation, written through the pool, then one thread's messages read
// back through the message reader; one long thread of 10,000 messages read
// whole (target: under 5 ms); and a new database bootstrapped: created,
// migrated and seeded (target: under 30 ms).
//
//   build/release/bench/database/database_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/brief_run.h"
#include "db/conversation/create_conversation.h"
#include "db/message/create_message.h"
#include "db/message/read_messages.h"
#include "db/thread/create_thread.h"
#include "db/xinit.h"
#include "xstd/panic.h"

namespace {

using namespace quorvel_ai_chat;
using xdb::sqlite::Connection;

// Read from the environment at start-up, so it cannot be constexpr. A normal run writes 1000 * 100
// = 100,000 messages, a brief one 20 * 100 = 2,000.
const int kThreads = brief_run::amount(1000, 20);
constexpr int kMessagesPerThread = 100;

// A fresh folder that lives as long as the object. mkdtemp writes the unique name over the X's in
// place, which is why the pattern is a modifiable string.
struct TempDir {
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) xstd::panic("cannot create a temporary folder");
    path = pattern;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// The member order matters: dir is built first because db opens inside it, and is destroyed after
// db, so the folder outlasts the database object.
struct Filled {
  TempDir dir;
  db::main_db::MainDB db = db::xinit(dir.path);
  std::vector<std::int64_t> thread_ids;
};

ai::Content message_text(int thread, int index) {
  return ai::Content(xstd::SharedString(fmt::format(
      "Message {} of thread {}: a reply of ordinary length, with \"quotes\", a line break\nand some more words.", index,
      thread)));
}

// One conversation with kThreads threads; every thread's messages are written
// in one transaction, the threads spread over `clients` calling threads.
void fill(Filled& f, int clients) {
  // Done before any worker starts, since every thread row refers to this conversation.
  auto conversation = f.db.pool.run_blocking([](Connection& c) {
    return db::conversation::create_conversation(c, xstd::SharedString("open-ai"), false, false);
  });
  // Sized before the workers start, so the vector never reallocates under them. Each worker writes
  // only the elements whose index it drew, which needs no lock.
  f.thread_ids.resize(kThreads);
  // Hands out thread indexes: each fetch-and-add gives a different t, and a worker stops at the
  // first t that reaches kThreads. A faster client therefore simply takes more threads.
  std::atomic<int> next { 0 };
  std::vector<std::thread> workers;
  for (int w = 0; w < clients; ++w) {
    workers.emplace_back([&] {
      for (int t; (t = next++) < kThreads;) {
        auto id = f.db.pool.run_blocking([&](Connection& c) -> xstd::Result<std::int64_t> {
          // Begun before the thread row is created, so the row and its 100 messages are committed
          // together. An error leaves through TRY before the commit is reached.
          auto tx = TRY(c.begin());
          auto thread_id = TRY(db::thread::create_thread(c, *conversation, {}));
          for (int m = 0; m < kMessagesPerThread; ++m) {
            // Even indexes are the user's and odd ones the assistant's: message 0 is User, message
            // 1 Assistant, giving 50 of each per thread.
            auto role = m % 2 ? models::message::MessageRole::Assistant : models::message::MessageRole::User;
            TRY(db::message::create_message(c, thread_id, message_text(t, m), role, std::nullopt));
          }
          TRY(tx.commit());
          return thread_id;
        });
        if (id.is_error()) xstd::panic(id.error().display_chain());
        // Stored by index rather than in order of completion, so thread_ids[7] belongs to the
        // thread whose texts say "thread 7" whichever client wrote it.
        f.thread_ids[t] = *id;
      }
    });
  }
  // Joining here keeps next and the other captured locals alive until the last worker is done, and
  // makes all ids visible to the caller.
  for (auto& w : workers) w.join();
}

void BM_Insert100kMessagesIn1000Threads(benchmark::State& state) {
  for (auto _ : state) {
    // Creating the database, closing it and deleting its folder stay outside the measured time;
    // fill, with its conversation insert and the starting of its workers, is inside.
    state.PauseTiming();
    auto f = std::make_unique<Filled>();
    state.ResumeTiming();
    fill(*f, static_cast<int>(state.range(0)));
    state.PauseTiming();
    // The pool is closed before the reset deletes the folder that holds its files.
    f->db.pool.close_blocking();
    f.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kThreads * kMessagesPerThread);
}
// The argument is the number of calling threads, 1 against 8. Real time is used because the
// inserts run off the benchmark's own thread, whose CPU time would miss them.
BENCHMARK(BM_Insert100kMessagesIn1000Threads)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(brief_run::iterations(1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One message per commit, as a send writes it: the cost of a single insert
// with its own durable commit.
void BM_InsertOneMessagePerCommit(benchmark::State& state) {
  Filled f;
  fill(f, 8);
  // Index 7 exists in a brief run as well, which has 20 threads.
  std::int64_t thread_id = f.thread_ids[7];
  int i = 0;
  for (auto _ : state) {
    // Unlike fill, this begins no transaction around the insert. The thread starts with 100
    // messages and grows by one per iteration.
    auto id = f.db.pool.run_blocking([&](Connection& c) {
      return db::message::create_message(c, thread_id, message_text(7, i++), models::message::MessageRole::User,
                                         std::nullopt);
    });
    if (id.is_error()) xstd::panic(id.error().display_chain());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertOneMessagePerCommit)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadOneThreadsMessages(benchmark::State& state) {
  // The benchmark library may call this function several times while it settles the iteration
  // count; the static makes the filling happen once.
  static Filled* f = [] {
    auto* filled = new Filled();
    fill(*filled, 8);
    return filled;
  }();
  // A thread from the middle of the set: index 500 in a normal run, 10 in a brief one.
  std::vector<std::int64_t> ids { f->thread_ids[kThreads / 2] };
  for (auto _ : state) {
    auto messages = f->db.pool.run_blocking([&](Connection& c) { return db::message::read_messages_by_thread_ids(c, ids); });
    // The error test comes first, since size is only there to ask for on a successful read. The
    // count check stops a short read from passing as a fast one.
    if (messages.is_error() || messages->size() != kMessagesPerThread) xstd::panic("wrong read");
    benchmark::DoNotOptimize(messages);
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerThread);
}
BENCHMARK(BM_ReadOneThreadsMessages)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr int kLongThread = 10'000;

// A long conversation: one thread of 10,000 messages.
Filled* long_thread() {
  // Filled on first use and shared by both long-thread benchmarks, so they read the same rows and
  // can be compared.
  static Filled* f = [] {
    auto* filled = new Filled();
    auto written = filled->db.pool.run_blocking([&](Connection& c) -> xstd::Result<std::int64_t> {
      auto conversation = TRY(db::conversation::create_conversation(c, xstd::SharedString("open-ai"), false, false));
      // One transaction covers the thread and all its messages, so the set-up does not pay for
      // 10,000 commits.
      auto tx = TRY(c.begin());
      auto thread_id = TRY(db::thread::create_thread(c, conversation, {}));
      for (int m = 0; m < kLongThread; ++m) {
        auto role = m % 2 ? models::message::MessageRole::Assistant : models::message::MessageRole::User;
        TRY(db::message::create_message(c, thread_id, message_text(0, m), role, std::nullopt));
      }
      TRY(tx.commit());
      return thread_id;
    });
    if (written.is_error()) xstd::panic(written.error().display_chain());
    filled->thread_ids = { *written };
    return filled;
  }();
  return f;
}

// The long thread read back whole, as the chat window reads it.
void BM_ReadTenThousandMessageThread(benchmark::State& state) {
  Filled* f = long_thread();
  for (auto _ : state) {
    auto messages =
        f->db.pool.run_blocking([&](Connection& c) { return db::message::read_messages_by_thread_ids(c, f->thread_ids); });
    if (messages.is_error() || messages->size() != kLongThread) xstd::panic("wrong read");
    benchmark::DoNotOptimize(messages);
  }
  state.SetItemsProcessed(state.iterations() * kLongThread);
}
BENCHMARK(BM_ReadTenThousandMessageThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under it: the same rows stepped through SQLite's C API, every
// column looked at, nothing built.
void BM_ReadTenThousandMessageThreadThroughTheCApi(benchmark::State& state) {
  Filled* f = long_thread();
  sqlite3* db = nullptr;
  // Opens the pool's own database file through a second, read-only connection, while the pool
  // stays open.
  const std::string path = (f->dir.path / "db" / "main.sqlite").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) xstd::panic("cannot open");
  sqlite3_stmt* stmt = nullptr;
  // Seven columns are selected, and the loop below counts to seven; change the two together.
  const char* sql =
      "SELECT \"id\", \"thread_id\", \"role\", \"content\", \"is_pinned\", \"provider_message_id\", \"token_count\" "
      "FROM \"messages\" WHERE \"messages\".\"thread_id\" IN (?) ORDER BY \"thread_id\" ASC, \"id\" ASC";
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) xstd::panic("cannot prepare");
  for (auto _ : state) {
    // SQLite refuses a binding on a statement that is still being stepped, so each pass depends on
    // the reset that ended the one before.
    sqlite3_bind_int64(stmt, 1, f->thread_ids[0]);
    std::int64_t seen = 0;
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < 7; ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_TEXT) {
          // Adds the length and the first byte, so the text is really fetched: five bytes starting
          // with "M" (77) add 82. An empty text adds 0, its terminator.
          seen += sqlite3_column_bytes(stmt, i) + *sqlite3_column_text(stmt, i);
        } else {
          // Also takes NULL columns, which SQLite reads as the integer 0.
          seen += sqlite3_column_int64(stmt, i);
        }
      }
      ++rows;
    }
    sqlite3_reset(stmt);
    if (rows != kLongThread) xstd::panic("wrong read");
    benchmark::DoNotOptimize(seen);
  }
  // The statement goes before the connection: sqlite3_close fails with SQLITE_BUSY while a
  // statement is still open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kLongThread);
}
BENCHMARK(BM_ReadTenThousandMessageThreadThroughTheCApi)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up's database step on a new data folder: the file created, the
// schema and the seeded prompts written, the pool ready.
void BM_BootstrapNewDatabase(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration needs its own empty folder, or a later one would open the database an
    // earlier one had made.
    auto dir = std::make_unique<TempDir>();
    state.ResumeTiming();
    auto db = db::xinit(dir->path);
    state.PauseTiming();
    // Closing and deleting are left out of the time, and the pool is closed before its folder
    // goes.
    db.pool.close_blocking();
    dir.reset();
    state.ResumeTiming();
  }
}
// The count is fixed at 20, or 1 in a brief run, so the untimed set-up and removal are repeated a
// known number of times.
BENCHMARK(BM_BootstrapNewDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(brief_run::iterations(20));

}  // namespace
