#include "app/onboarding/xinit.h"

#include <gtest/gtest.h>

#include "app_state_fixture.h"
#include "db/main_db.h"
#include "db_fixture.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace {

using namespace test_fixtures;
using quorvel_ai_chat::app::app_config_state::AppConfigState;
using quorvel_ai_chat::app::onboarding::kXinitTarget;

// One start's onboarding step over a settings file and a database.
struct Start {
  loom_testing::TestAppContext cx;
  loom::app::Entity<AppConfigState> config;
  Start(const std::filesystem::path& config_path, const Pool& pool) {
    config = cx.update([&](App& app) {
      xruntime::init(app);
      app.set_global(quorvel_ai_chat::db::main_db::MainDB {pool});
      auto entity = app.new_entity<AppConfigState>([&](auto&) { return AppConfigState::load_from(config_path); });
      quorvel_ai_chat::app::onboarding::xinit(app, entity);
      return entity;
    });
  }
  ~Start() {
    config = {};
    cx.release();
  }
};

std::int64_t conversations(Pool& pool) { return count(pool, Statement(Sql("SELECT count(*) FROM conversations"))); }

TEST(OnboardingStart, FirstStartCreatesTheSetOnceAndRecordsIt) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  {
    xlog::ScopedCapture capture;
    Start start(path, db.pool);
    EXPECT_TRUE(capture.contains(kXinitTarget, "is_onboard_conversations_created=false"));
    ASSERT_TRUE(run_until(start.cx, [&] { return AppConfigState::load_from(path).is_onboard_conversations_created == true; }));
    EXPECT_EQ(conversations(db.pool), 6);
  }
  {
    xlog::ScopedCapture capture;
    Start again(path, db.pool);
    again.cx.run_until_parked();
    EXPECT_TRUE(capture.contains(kXinitTarget, "is_onboard_conversations_created=true"));
    EXPECT_EQ(conversations(db.pool), 6);
  }
}

TEST(OnboardingStart, ANullFlagIsAFirstStart) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  write_text(path, R"({"is_onboard_conversations_created":null,"theme_variant":"Radicle"})");
  Start start(path, db.pool);
  ASSERT_TRUE(run_until(start.cx, [&] { return AppConfigState::load_from(path).is_onboard_conversations_created == true; }));
  EXPECT_EQ(conversations(db.pool), 6);
}

TEST(OnboardingStart, ADatabaseFailureLeavesTheFlagUnsetForTheNextStart) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  exec(db.pool, Statement(Sql("CREATE TRIGGER refuse BEFORE INSERT ON messages BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
  {
    xlog::ScopedCapture capture;
    Start start(path, db.pool);
    ASSERT_TRUE(run_until(start.cx, [&] { return capture.contains(kXinitTarget, "create_onboarding_conversations, error=disk full"); }));
    start.cx.run_until_parked();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(start.cx.update([&](App& app) { return start.config.read(app).is_onboard_conversations_created.has_value(); }));
    EXPECT_EQ(conversations(db.pool), 0);
  }
  exec(db.pool, Statement(Sql("DROP TRIGGER refuse")));
  Start retry(path, db.pool);
  ASSERT_TRUE(run_until(retry.cx, [&] { return AppConfigState::load_from(path).is_onboard_conversations_created == true; }));
  EXPECT_EQ(conversations(db.pool), 6);
}

}  // namespace
