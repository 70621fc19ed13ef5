// The whole program started, as a user starts it, over a database it cannot
// use: read from outside, it shows the launch failure box on the test
// display (no chat window), ends with a non-zero status once the box is
// closed, names the file and what to do on standard error, and leaves the
// database folder byte for byte as it was.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/migrate.h"
#include "db/xinit.h"
#include "db_fixture.h"
#include "program_trial.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "testing/test_program.h"

namespace program_start_failure_test {

using namespace std::chrono_literals;
using namespace test_fixtures;
using testing_support::SpawnedProcess;

// Bounds against a hang; none is a measure.
constexpr auto kBoxGuard = 120s;
constexpr auto kExitGuard = 60s;

using program_trial::program;

std::map<std::string, std::string> files_in(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = testing_support::read_file(entry.path());
  return files;
}

struct Case {
  const char* what;
  // Makes the database in the data folder.
  void (*prepare)(const std::filesystem::path& data);
  std::vector<std::string> told;
};

TEST(ProgramStartFailure, ADatabaseItCannotUseIsShownInABoxAndTheProgramEndsNonZero) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  testing_support::ProgramWindow display;
  if (!display.ok()) GTEST_SKIP() << "needs a display";
  const Case cases[] = {
      {"garbage bytes",
       [](const std::filesystem::path& data) {
         testing_support::write_file(data / "db" / "main.sqlite", std::string(16384, '\xA5'));
       },
       {"file is not a database", "Move it aside"}},
      {"migrated by a newer program",
       [](const std::filesystem::path& data) {
         auto pool = quorvel_ai_chat::db::xinit(data).pool;
         const auto next = static_cast<std::int64_t>(quorvel_ai_chat::db::migrate::main_db_migrations().size());
         exec(pool, Statement(Sql("INSERT INTO _xdb_migrations (version, description, success, checksum, execution_time) "
                                  "VALUES (?, 'Future', TRUE, x'00', 1)"),
                              {next}));
         pool.close_blocking();
       },
       {"(the database is newer)", "Start that version"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const auto home = dir / "home";
    const auto data = home / ".local" / "share" / "quorvel-ai-chat";
    const auto runtime = dir / "run";
    std::filesystem::create_directories(data / "db");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    c.prepare(data);
    const auto before = files_in(data / "db");

    auto env = testing_support::environment_without(
        {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "ASAN_OPTIONS"});
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    // NOTE: the leak checker's own report would change the exit status.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    SpawnedProcess run({program().string()}, env, dir / "program.log");
    ASSERT_TRUE(run.started());

    std::vector<testing_support::ProgramWindow::Id> boxes;
    const auto until = std::chrono::steady_clock::now() + kBoxGuard;
    while ((boxes = display.mapped_windows_titled("Failed to launch")).empty() && run.running() &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(100ms);
    ASSERT_EQ(boxes.size(), 1u) << run.output();
    // No chat window of this program came first (other tests share the display).
    for (const auto window : display.mapped_windows_of(run.pid()))
      for (const auto chat : display.mapped_windows_titled("Quorvel AI Chat")) EXPECT_NE(window, chat);
    EXPECT_TRUE(run.running()) << "the program waits for the box to be closed";
    if (const char* shots = std::getenv("QUORVEL_TRIAL_SHOTS")) {
      const auto painted_by = std::chrono::steady_clock::now() + kBoxGuard;
      while (!display.painted(boxes[0]) && std::chrono::steady_clock::now() < painted_by) std::this_thread::sleep_for(100ms);
      std::filesystem::create_directories(shots);
      (void)display.capture(boxes[0], std::filesystem::path(shots) / (std::string("start-failure-") + c.what + ".png"));
    }
    display.ask_to_close(boxes[0]);
    auto end = run.wait(kExitGuard);
    ASSERT_TRUE(end) << "still running after the box was closed\n" << run.output();
    EXPECT_TRUE(end->exited) << "signal " << end->signal << "\n" << run.output();
    EXPECT_EQ(end->exit_code, 1) << run.output();
    const std::string output = run.output();
    EXPECT_NE(output.find("Failed to launch: Quorvel AI Chat cannot open its database."), std::string::npos) << output;
    EXPECT_NE(output.find("Database file: " + (data / "db" / "main.sqlite").string()), std::string::npos) << output;
    for (const auto& text : c.told) EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    EXPECT_EQ(output.find("Leaked handle"), std::string::npos) << output;
    EXPECT_EQ(files_in(data / "db"), before);
  }
}

}  // namespace program_start_failure_test
