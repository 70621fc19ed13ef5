// The whole program tried as a new user tries it, from outside, on a
// display of its own: a fresh home whose settings name two local model
// servers (Ollama and LM Studio on 127.0.0.1), the program started as a
// user starts it, driven by key presses, closed through its window and
// started again. What it did is read where a user would see it: the
// window and its pictures, the servers' requests, the data base and the
// settings file it left.
//
// QUORVEL_TRIAL_PROGRAM names another build of the program (the Release
// one), QUORVEL_TRIAL_SHOTS a folder for the pictures of every step.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/local_model_server.h"
#include "testing/private_display.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "xdb/sqlite/connection.h"

namespace {

using namespace std::chrono_literals;
using testing_support::LocalModelServer;
using testing_support::LocalServerKind;
using testing_support::ProgramWindow;
using testing_support::SpawnedProcess;

// Bounds against a hang; none is a measure.
constexpr auto kGuard = 180s;

std::filesystem::path program() {
  if (const char* other = std::getenv("QUORVEL_TRIAL_PROGRAM"); other && *other) return other;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvel-ai-chat";
}

// The tool as the search path finds it; empty when it is not installed.
std::filesystem::path on_path(std::string_view tool) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / tool;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return {};
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t requests_to(const LocalModelServer& server, std::string_view method, std::string_view path) {
  std::size_t n = 0;
  for (const auto& request : server.requests()) n += request.method == method && request.path == path;
  return n;
}

// What a run prints as ERROR without a fault of the trial: the hosted
// model list the trial cannot reach without a network, and the languages
// this build has no grammar for, told when the highlighter first needs
// them.
constexpr std::string_view kExpectedErrors[] = {
    "Failed to request models, provider_name=OpenRouter",
    "syntax should be initialized",
    "syntax_name=Cmake",
    "syntax_name=Diff",
    "syntax_name=Graphql",
    "syntax_name=Proto",
};

// The ERROR lines of a run but the expected ones.
std::string unexpected_errors(const std::string& output) {
  std::string errors;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string_view line(output.data() + start, end - start);
    const bool expected = std::any_of(std::begin(kExpectedErrors), std::end(kExpectedErrors),
                                      [&](std::string_view known) { return line.find(known) != std::string_view::npos; });
    if (line.find("ERROR") != std::string_view::npos && !expected) errors += std::string(line) + "\n";
    start = end + 1;
  }
  return errors;
}

// One new user's home, the servers the settings name, and the program
// started over them once or again.
class Trial {
 public:
  Trial() {
    std::filesystem::create_directories(config_dir());
    std::filesystem::create_directories(m_dir / "run");
    std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    if (const char* shots = std::getenv("QUORVEL_TRIAL_SHOTS"); shots && *shots) m_shots = shots;
    else m_shots = m_dir / "shots";
    std::filesystem::create_directories(m_shots);
  }

  bool display_ok() const { return m_display.ok() && m_x.ok(); }
  static bool tools_ok() { return !on_path("xdotool").empty(); }
  std::filesystem::path home() const { return m_dir / "home"; }
  std::filesystem::path config_dir() const { return home() / ".config" / "quorvel-ai-chat"; }
  std::filesystem::path config_file() const { return config_dir() / "app_config.json"; }
  std::filesystem::path db_file() const { return home() / ".local" / "share" / "quorvel-ai-chat" / "db" / "main.sqlite"; }

  // The settings as the settings window saves the servers' addresses.
  void name_the_servers() {
    std::ofstream(config_file()) << "{\"ollama_api_url\":\"" << ollama.base_url() << "\",\"lm_studio_api_url\":\""
                                 << lm_studio.base_url() << "\"}";
  }

  // Started, its window mapped and painted; false (with the reason added
  // to the test's failures) otherwise.
  bool start() {
    auto env = testing_support::environment_without({"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                                     "XDG_RUNTIME_DIR", "ASAN_OPTIONS", "DISPLAY"});
    env.push_back("DISPLAY=" + m_display.name());
    env.push_back("HOME=" + home().string());
    env.push_back("XDG_DATA_HOME=" + (home() / ".local" / "share").string());
    env.push_back("XDG_CONFIG_HOME=" + (home() / ".config").string());
    env.push_back("XDG_CACHE_HOME=" + (home() / ".cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (m_dir / "run").string());
    // NOTE: the leak checker's report would change the exit status; the
    // program's own faults are what this reads.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    m_run.emplace(std::vector<std::string> {program().string()}, env, m_dir / ("start-" + std::to_string(++m_starts) + ".log"));
    if (!m_run->started()) {
      ADD_FAILURE() << "not started: " << program();
      return false;
    }
    m_window.reset();
    if (!settle([&] { return (m_window = m_x.mapped_window_of(m_run->pid())) && m_x.painted(*m_window); })) {
      ADD_FAILURE() << "no painted window\n" << m_run->output();
      return false;
    }
    return true;
  }

  // Closed through its window as a window manager asks; true when it ended
  // by itself with status 0.
  bool close() {
    m_x.ask_to_close(*m_window);
    auto end = m_run->wait(kGuard);
    if (!end) {
      ADD_FAILURE() << "still running after the close\n" << m_run->output();
      return false;
    }
    EXPECT_TRUE(end->exited && end->exit_code == 0)
        << "exit " << end->exit_code << " signal " << end->signal << "\n" << m_run->output();
    return end->exited && end->exit_code == 0;
  }

  // Until `done` holds, the program ends or the guard runs out.
  bool settle(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (!done()) {
      if (!m_run->running() || std::chrono::steady_clock::now() > until) return done();
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  // Key presses as xdotool names them ("Tab", "Return", "shift+Tab"), sent
  // to the window that has the keyboard.
  void keys(std::vector<std::string> names) { xdotool({"key", "--delay", "60"}, std::move(names)); }
  void type(const std::string& text) { xdotool({"type", "--delay", "30"}, {text}); }
  // The pointer moved to a point of the main window.
  void point_at(int x, int y) {
    xdotool({"mousemove", "--window", std::to_string(*m_window), std::to_string(x), std::to_string(y)}, {});
  }
  // A click of the first button where the pointer is.
  void click() { xdotool({"click", "1"}, {}); }
  void click_at(int x, int y) {
    point_at(x, y);
    click();
  }
  std::vector<ProgramWindow::Id> windows() { return m_x.mapped_windows_of(m_run->pid()); }

  // The main window's picture once it has stayed the same for ten looks in
  // a row (an animation ends, frames come only on demand); its hash.
  std::uint64_t still_picture() {
    std::uint64_t last = m_x.picture_hash(*m_window);
    int same = 0;
    settle([&] {
      const std::uint64_t now = m_x.picture_hash(*m_window);
      same = now == last ? same + 1 : 0;
      last = now;
      return same >= 10;
    });
    return last;
  }

  // The window's picture (the main one unless named), as "<step>.png".
  void shot(const std::string& step, std::optional<ProgramWindow::Id> window = std::nullopt) {
    EXPECT_TRUE(m_x.capture(window.value_or(*m_window), m_shots / (step + ".png"))) << step;
  }

  ProgramWindow::Id window() const { return *m_window; }
  ProgramWindow& x() { return m_x; }
  std::string output() const { return m_run ? m_run->output() : std::string(); }

  // One number the data base answers; -1 when it cannot.
  std::int64_t count(xdb::sqlite::Sql sql) const {
    xdb::sqlite::ConnectOptions options;
    options.filename = db_file().string();
    auto connection = xdb::sqlite::Connection::open(options);
    if (!connection.ok()) return -1;
    auto rows = connection->fetch_all(xdb::sqlite::Statement(std::move(sql)));
    if (!rows.ok() || rows->size() != 1) return -1;
    return (*rows)[0].try_get_i64((*rows)[0].column_name(0)).value().value_or(-1);
  }

  LocalModelServer ollama {LocalServerKind::Ollama, {"llama3.2:3b", "qwen2.5-coder:7b"}};
  LocalModelServer lm_studio {LocalServerKind::LMStudio, {"qwen3-8b"}};

 private:
  void xdotool(std::vector<std::string> argv, std::vector<std::string> words) {
    argv.insert(argv.begin(), on_path("xdotool").string());
    argv.insert(argv.end(), words.begin(), words.end());
    auto env = testing_support::environment_without({"DISPLAY"});
    env.push_back("DISPLAY=" + m_display.name());
    SpawnedProcess tool(argv, env, m_dir / "xdotool.log");
    auto end = tool.wait(kGuard);
    EXPECT_TRUE(end && end->exited && end->exit_code == 0) << tool.output();
  }

  testing_support::PrivateDisplay m_display;
  ProgramWindow m_x;
  testing_support::TempDir m_dir;
  std::filesystem::path m_shots;
  std::optional<SpawnedProcess> m_run;
  std::optional<ProgramWindow::Id> m_window;
  int m_starts {0};
};

TEST(NewUserTrial, AFreshHomeWithTwoLocalServersToARestartThatKeepsEverything) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb and xdotool";
  t.name_the_servers();

  // First start: the window comes to the front with the keyboard, the
  // welcome screen shows, both servers are asked for their models.
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == t.window(); })) << "the window has the keyboard at start";
  EXPECT_TRUE(t.settle([&] {
    return requests_to(t.ollama, "GET", "/api/tags") == 1 && requests_to(t.lm_studio, "GET", "/api/v0/models") == 1;
  })) << t.output();
  const std::uint64_t welcome = t.still_picture();
  t.shot("i64-01-welcome");

  // "Open Settings": the settings window opens over the chat window.
  t.click_at(414, 358);
  ASSERT_TRUE(t.settle([&] { return t.windows().size() == 2; })) << t.output();
  const ProgramWindow::Id settings_window = t.windows().back();
  EXPECT_TRUE(t.settle([&] { return t.x().painted_throughout(settings_window); }));
  t.shot("i64-02-settings", settings_window);
  t.x().ask_to_close(settings_window);
  ASSERT_TRUE(t.settle([&] { return t.windows().size() == 1; })) << "the settings window closes alone";
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) == welcome; })) << "the welcome is drawn again";

  // "Start Conversation": the new-conversation screen.
  t.click_at(430, 324);
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) != welcome; })) << "the screen changes";
  t.shot("i64-03-new-conversation");
  const std::int64_t onboarding = t.count("SELECT count(*) FROM conversations");
  EXPECT_GT(onboarding, 0) << "the example conversations of a new home";
  ASSERT_TRUE(t.close());

  // Second start: what the first left is all there, nothing made twice.
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return requests_to(t.ollama, "GET", "/api/tags") == 2; }));
  t.shot("i64-09-restarted");
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations"), onboarding);
  const std::string settings = read_file(t.config_file());
  EXPECT_NE(settings.find(t.ollama.base_url()), std::string::npos) << settings;
  EXPECT_NE(settings.find(t.lm_studio.base_url()), std::string::npos) << settings;
  EXPECT_NE(settings.find("\"is_onboard_conversations_created\":true"), std::string::npos) << settings;
  ASSERT_TRUE(t.close());
  EXPECT_EQ(unexpected_errors(t.output()), "") << t.output();
}

}  // namespace
