#include "db/main_db.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "db_fixture.h"
#include "loom/app/app_manager.h"
#include "loom-testing/test_app_context.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace {

using namespace test_fixtures;
using quorvel_ai_chat::db::main_db::MainDB;
namespace main_db = quorvel_ai_chat::db::main_db;

xruntime::AsyncRuntime make_runtime() {
  return xruntime::AsyncRuntime(io_runtime::Runtime::create({ .workers = 2, .blocking_threads = 1, .name = "dbtest" }).value());
}

// An application with the runtime, the main database's global and its
// quit hook.
struct QuitHarness {
  loom_testing::TestAppContext cx;
  testing_support::TempDir dir;
  MainDB db = quorvel_ai_chat::db::xinit(dir.path());
  QuitHarness() {
    cx.update([&](loom::app::App& app) {
      app.set_global(make_runtime());
      app.set_global(MainDB { db.pool });
      main_db::register_close_on_quit(app);
    });
  }
  xdb::sqlite::Pool pool() {
    return cx.update([](loom::app::App& app) { return main_db::pool(app); });
  }
};

TEST(MainDb, PoolIsTheGlobalsAndTheQuitHookClosesIt) {
  QuitHarness h;
  auto& cx = h.cx;
  auto clone = h.pool();
  EXPECT_EQ(count(clone, Statement(Sql("SELECT count(*) FROM prompts"))), 218);
  // A query running over the quit finishes; the close waits for its connection.
  auto leased = clone.acquire_blocking().value();
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    leased.release();
  });
  cx.update([](loom::app::App& app) { loom::app::app_manager::handle_platform_quit(app); });
  late.join();
  // The quit waits only so long for its hooks; on a loaded machine the close
  // may end after that, so wait for it with a generous bound.
  for (int i = 0; i < 1000 && (!clone.is_closed() || clone.size() != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(clone.is_closed());
  EXPECT_EQ(clone.size(), 0u);
  auto refused = clone.acquire_blocking();
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error().message(), "the connection pool is closed");
}

// The quit asks the holders of the last writes to write now, and a write
// made then lands before the pool closes.
TEST(MainDb, TheQuitLetsTheLastWritesLandBeforeItCloses) {
  QuitHarness h;
  auto& cx = h.cx;
  auto clone = h.pool();
  auto writes = cx.update([](loom::app::App& app) { return main_db::last_writes(app); });
  ASSERT_TRUE(writes);
  std::atomic<bool> asked { false };
  auto hold = writes->hold([&] { asked = true; });
  EXPECT_EQ(writes->held(), 1u);
  std::optional<xstd::Result<void>> written;
  std::thread writer([&] {
    while (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    written = clone.run_blocking([](xdb::sqlite::Connection& conn) -> xstd::Result<void> {
      TRY(conn.execute(Statement(Sql("DELETE FROM prompts"))));
      return xstd::ok();
    });
    hold.release();
  });
  cx.update([&](loom::app::App& app) { loom::app::app_manager::handle_platform_quit(app); });
  writer.join();
  ASSERT_TRUE(written.has_value());
  EXPECT_FALSE(written->is_error()) << written->error().display();
  EXPECT_EQ(writes->held(), 0u);
  for (int i = 0; i < 1000 && (!clone.is_closed() || clone.size() != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(clone.is_closed());
  EXPECT_EQ(clone.size(), 0u);
}

TEST(MainDbDeathTest, MissingGlobalStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.update([](loom::app::App& app) { (void)main_db::pool(app); });
      },
      "no global of type quorvel_ai_chat::db::main_db::MainDB exists");
}

}  // namespace
