#include "db/main_db.h"

#include <gtest/gtest.h>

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

TEST(MainDb, PoolIsTheGlobalsAndTheQuitHookClosesIt) {
  loom_testing::TestAppContext cx;
  testing_support::TempDir dir;
  auto db = quorvel_ai_chat::db::xinit(dir.path());
  cx.update([&](loom::app::App& app) {
    app.set_global(make_runtime());
    app.set_global(MainDB { db.pool });
    main_db::register_close_on_quit(app);
  });
  auto clone = cx.update([](loom::app::App& app) { return main_db::pool(app); });
  EXPECT_EQ(count(clone, Statement(Sql("SELECT count(*) FROM prompts"))), 218);
  // A query running over the quit finishes; the close waits for its connection.
  auto leased = clone.acquire_blocking().value();
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    leased.release();
  });
  cx.update([](loom::app::App& app) { loom::app::app_manager::handle_platform_quit(app); });
  late.join();
  // The quit waits only 100 ms for its hooks; on a loaded machine the close
  // may end after that, so wait for it with a generous bound.
  for (int i = 0; i < 1000 && (!clone.is_closed() || clone.size() != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(clone.is_closed());
  EXPECT_EQ(clone.size(), 0u);
  auto refused = clone.acquire_blocking();
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error().message(), "the connection pool is closed");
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
