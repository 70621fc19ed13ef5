/*
 * Runs the onboarding step of an app start against a settings file and a migrated database, and
 * checks by its log lines and row counts when the example conversations are written. Each `Start`
 * stands for one launch: its constructor kicks the step off, `outcome()` drives the app until the
 * step has logged its end, and the row counts are read after that. Launches that share a database
 * and a settings path follow one another, which shows what the mark in the `onboarding` table
 * carries from one to the next.
 */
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

// One start's onboarding step over a settings file and a database; it has
// ended once it logged its outcome or its error.
struct Start {
  // Declared first, so it is already capturing when the constructor body runs `xinit` and is
  // destroyed after the other members.
  xlog::ScopedCapture capture;
  loom_testing::TestAppContext cx;
  loom::app::Entity<AppConfigState> config;
  Start(const std::filesystem::path& config_path, const Pool& pool) {
    // `xinit` is handed just the app and the settings entity, so the database has to be in place
    // as the `MainDB` global before the call.
    config = cx.update([&](App& app) {
      xruntime::init(app);
      app.set_global(quorvel_ai_chat::db::main_db::MainDB {pool});
      auto entity = app.new_entity<AppConfigState>([&](auto&) { return AppConfigState::load_from(config_path); });
      quorvel_ai_chat::app::onboarding::xinit(app, entity);
      return entity;
    });
  }
  // The entity handle is dropped before the context is released, so this struct holds no entity of
  // an app that is being torn down.
  ~Start() {
    config = {};
    cx.release();
  }
  bool ended() {
    return capture.contains(kXinitTarget, "onboarding=") || capture.contains(kXinitTarget, "create_onboarding_conversations, error=");
  }
  // The logged outcome: "written", "marked" or "already_marked".
  std::string outcome() {
    if (!run_until(cx, [&] { return ended(); })) return "<none>";
    // The prefix `onboarding=` sits directly before the word, so a log of
    // `onboarding=already_marked` does not match the search for `onboarding=marked`, and the order
    // of the three does not matter.
    for (const char* o : {"written", "marked", "already_marked"})
      if (capture.contains(kXinitTarget, std::string("onboarding=") + o)) return o;
    return "<error>";
  }
};

std::int64_t conversations(Pool& pool) { return count(pool, Statement(Sql("SELECT count(*) FROM conversations"))); }
std::int64_t marks(Pool& pool) { return count(pool, Statement(Sql("SELECT count(*) FROM onboarding"))); }

TEST(OnboardingStart, FirstStartWritesTheSetAndTheMarkInTheDatabaseOnce) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  {
    Start start(path, db.pool);
    // Checked before `outcome()` runs the app any further: the flag read from the settings is
    // logged by the time the constructor returns.
    EXPECT_TRUE(start.capture.contains(kXinitTarget, "is_onboard_conversations_created=false"));
    EXPECT_EQ(start.outcome(), "written");
    EXPECT_EQ(conversations(db.pool), 6);
    EXPECT_EQ(marks(db.pool), 1);
    // The settings are not where the mark is kept: nothing was saved.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // The inner block has ended the first launch, so this one shares nothing with it but the
  // database and the path.
  Start again(path, db.pool);
  EXPECT_EQ(again.outcome(), "already_marked");
  EXPECT_EQ(conversations(db.pool), 6);
}

// Settings files of earlier programs carry the mark; their set exists, so
// only the mark is recorded, and a later reset of the settings finds it.
TEST(OnboardingStart, TheMarkOfEarlierSettingsIsMovedIntoTheDatabase) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  write_text(path, R"({"is_onboard_conversations_created":true,"theme_variant":"Radicle"})");
  {
    Start start(path, db.pool);
    EXPECT_TRUE(start.capture.contains(kXinitTarget, "is_onboard_conversations_created=true"));
    EXPECT_EQ(start.outcome(), "marked");
    // Zero conversations beside one mark tells "marked" from "written": a flag of true in the
    // settings is taken at its word, and no set is added to this empty database.
    EXPECT_EQ(conversations(db.pool), 0);
    EXPECT_EQ(marks(db.pool), 1);
  }
  // With the file gone the flag would read as false again, so "already_marked" below can come from
  // the database alone.
  std::filesystem::remove(path);
  Start reset(path, db.pool);
  EXPECT_EQ(reset.outcome(), "already_marked");
  EXPECT_EQ(conversations(db.pool), 0);
}

TEST(OnboardingStart, ANullFlagIsAFirstStart) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  // A null flag counts as unset, not as true, hence the full set of 6 rather than a bare mark.
  write_text(path, R"({"is_onboard_conversations_created":null,"theme_variant":"Radicle"})");
  Start start(path, db.pool);
  EXPECT_EQ(start.outcome(), "written");
  EXPECT_EQ(conversations(db.pool), 6);
}

TEST(OnboardingStart, ADatabaseFailureLeavesNoMarkForTheNextStart) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  // The trigger refuses messages, not conversations or marks, so the zero counts of those two
  // tables below show that one failed insert takes the whole set and its mark with it.
  exec(db.pool, Statement(Sql("CREATE TRIGGER refuse BEFORE INSERT ON messages BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
  {
    Start start(path, db.pool);
    EXPECT_EQ(start.outcome(), "<error>");
    EXPECT_TRUE(start.capture.contains(kXinitTarget, "create_onboarding_conversations, error=disk full"));
    EXPECT_EQ(conversations(db.pool), 0);
    EXPECT_EQ(marks(db.pool), 0);
  }
  // Once inserts work again, the absent mark is what lets the next launch write the set.
  exec(db.pool, Statement(Sql("DROP TRIGGER refuse")));
  Start retry(path, db.pool);
  EXPECT_EQ(retry.outcome(), "written");
  EXPECT_EQ(conversations(db.pool), 6);
}

// Whatever the settings file holds after the first start (lost, emptied,
// broken, a wrong value, a flag set back to false), the database keeps its
// one set of example conversations.
TEST(OnboardingStart, NoSettingsContentBringsASecondSet) {
  MigratedDb db;
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  {
    // Asserted rather than expected, since every round of the loop below relies on this set and
    // its mark being there.
    Start first(path, db.pool);
    ASSERT_EQ(first.outcome(), "written");
  }
  const std::string bom = "\xEF\xBB\xBF";
  // `nullopt` leaves no file at all, while an empty string makes a file of zero bytes. The NUL,
  // nesting and oversized entries are built by count, for example 70 * 1024 = 71680 letters in the
  // last of these.
  const std::vector<std::pair<std::string, std::optional<std::string>>> contents {
      {"no file", std::nullopt},
      {"empty", ""},
      {"blank", " \n\t"},
      {"NUL bytes", std::string(64, '\0')},
      {"binary", "\x89PNG\r\n\x1a\n\xff\xfe"},
      {"truncated", R"({"app_theme_mode":"DA)"},
      {"not an object", "[true]"},
      {"null", "null"},
      {"a number", "42"},
      {"trailing comma", R"({"app_theme_mode":"DARK",})"},
      {"comment", R"(// settings
{"app_theme_mode":"DARK"})"},
      {"byte-order mark", bom + R"({"app_theme_mode":"DARK"})"},
      {"flag false", R"({"is_onboard_conversations_created":false})"},
      {"flag null", R"({"is_onboard_conversations_created":null})"},
      {"flag as text", R"({"is_onboard_conversations_created":"true"})"},
      {"flag as number", R"({"is_onboard_conversations_created":1})"},
      {"flag twice", R"({"is_onboard_conversations_created":true,"is_onboard_conversations_created":true})"},
      {"misspelt kit", R"({"theme_variant":"ShadowUI"})"},
      {"unknown theme mode", R"({"app_theme_mode":"BLUE"})"},
      {"deep nesting", std::string(5000, '[') + std::string(5000, ']')},
      {"oversized", "{\"ollama_api_url\":\"" + std::string(70 * 1024, 'a') + "\"}"},
      {"invalid UTF-8", "{\"syntax_dark_theme_name\":\"\xc3\x28\"}"},
  };
  for (const auto& [name, content] : contents) {
    SCOPED_TRACE(name);
    // Clears the file of the round before, which the "no file" entry needs; removing a path that
    // does not exist is no error.
    std::filesystem::remove(path);
    if (content) write_text(path, *content);
    Start start(path, db.pool);
    EXPECT_EQ(start.outcome(), "already_marked");
    EXPECT_EQ(conversations(db.pool), 6);
  }
}

}  // namespace
