#pragma once
// The whole program tried from outside, as a user tries it: a display of
// its own with a window manager, a fresh home whose settings name two local
// model servers (Ollama and LM Studio on 127.0.0.1), the program started as
// a user starts it, driven by the pointer and key presses, closed through
// its window and started again; what it did read where a user would see it
// (the window and its pictures, the servers' requests, the data base and
// the settings file it left).
//
// QUORVEL_TRIAL_PROGRAM names another build of the program (the Release
// one, see program_under_test.h), QUORVEL_TRIAL_SHOTS a folder for the
// pictures of every step.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_under_test.h"
#include "testing/local_model_server.h"
#include "testing/private_display.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "testing/window_manager.h"
#include "xdb/sqlite/connection.h"

namespace program_trial {

using namespace std::chrono_literals;
using testing_support::LocalModelServer;
using testing_support::LocalServerKind;
using testing_support::ProgramWindow;
using testing_support::SpawnedProcess;

// Bounds against a hang; none is a measure.
inline constexpr auto kGuard = 180s;
// Where the window at its default 900 x 576 shows the rename drawer's name
// field and the delete dialog's Delete button.
inline constexpr std::pair<int, int> kRenameName {680, 133};
inline constexpr std::pair<int, int> kDeleteButton {590, 326};

using program_under_test::program;

// The tool as the search path finds it; empty when it is not installed.
inline std::filesystem::path on_path(std::string_view tool) {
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

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::size_t requests_to(const LocalModelServer& server, std::string_view method, std::string_view path) {
  std::size_t n = 0;
  for (const auto& request : server.requests()) n += request.method == method && request.path == path;
  return n;
}

// What a run prints as ERROR without a fault of the trial: the hosted
// model list the trial cannot reach without a network, and the languages
// this build has no grammar for, told when the highlighter first needs
// them.
inline constexpr std::string_view kExpectedErrors[] = {
    "Failed to request models, provider_name=OpenRouter",
    "syntax should be initialized",
    "syntax_name=Cmake",
    "syntax_name=Diff",
    "syntax_name=Graphql",
    "syntax_name=Proto",
};

// The ERROR lines of a run but the expected ones.
inline std::string unexpected_errors(const std::string& output) {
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

// The xdotool name of the key that types `c` (a capital with shift).
inline std::string key_name(char c) {
  switch (c) {
    case ' ': return "space";
    case ':': return "colon";
    case '/': return "slash";
    case '.': return "period";
    case ',': return "comma";
    case '-': return "minus";
    case '?': return "question";
    case '_': return "underscore";
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return std::string("shift+") + char(c - 'A' + 'a');
  return std::string(1, c);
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

  bool display_ok() const { return m_display.ok() && m_wm.ok() && m_x.ok(); }
  static bool tools_ok() { return !on_path("xdotool").empty() && !on_path("xclip").empty() && !on_path("zenity").empty(); }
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
    auto env = testing_support::home_environment(home(), m_dir / "run", {"DISPLAY"});
    env.push_back("DISPLAY=" + m_display.name());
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

  // True when the program ended by itself (a key asked it to) with status 0.
  bool ended() {
    auto end = m_run->wait(kGuard);
    if (!end) {
      ADD_FAILURE() << "still running\n" << m_run->output();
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
  // Text as the key presses that make it: the keyboard map stays as it is
  // (xdotool's own typing remaps spare keys, which a program may read late).
  void type(const std::string& text) {
    std::vector<std::string> names;
    for (char c : text) names.push_back(key_name(c));
    keys(std::move(names));
  }
  // The pointer moved to a point of the main window, or of another.
  void point_at(int x, int y) { point_at_in(*m_window, x, y); }
  void point_at_in(ProgramWindow::Id window, int x, int y) {
    xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)}, {});
  }
  // A click of the first button where the pointer is.
  void click() { xdotool({"click", "1"}, {}); }
  // A click of the secondary button where the pointer is.
  void right_click() { xdotool({"click", "3"}, {}); }
  void click_at(int x, int y) {
    point_at(x, y);
    click();
  }
  void click_in(ProgramWindow::Id window, int x, int y) {
    point_at_in(window, x, y);
    click();
  }
  // `act` (a click, a key), then the wait for what a user waits to see
  // before the next step: the pixels around (x, y) of the main window
  // change, then the picture comes to rest. A still picture alone does not
  // tell it: a loaded machine may draw the change later than its second and
  // a half. False, with a failure of the test, when they never change.
  bool until_changed_around(int x, int y, const std::function<void()>& act) {
    const std::uint64_t before = look_around(x, y);
    act();
    const bool changed = settle([&] { return look_around(x, y) != before; });
    EXPECT_TRUE(changed) << "nothing changed around (" << x << ", " << y << ")\n" << output();
    still_picture();
    return changed;
  }
  // Whether the main window shows the danger colour (a strong red) at
  // (x, y), as an enabled stop button.
  bool red_at(int x, int y) {
    const auto rgb = m_x.pixel(*m_window, x, y);
    return rgb && rgb->red >= 150 && rgb->green <= 100 && rgb->blue <= 120;
  }
  // A hash of the pixels around (x, y) of the main window, where a menu
  // item or a button shows.
  std::uint64_t look_around(int x, int y) {
    return m_x.picture_hash(*m_window, ProgramWindow::Area {x - 24, y - 8, 48, 16});
  }
  // The menu of a sidebar row by the secondary button, once it shows under
  // the item, then the item, once the menu has gone or what the item opens
  // (a drawer, a dialog) shows around `opens`.
  void choose_from_menu_of(int x, int y, int item_x, int item_y, std::optional<std::pair<int, int>> opens = std::nullopt) {
    point_at(x, y);
    still_picture();
    until_changed_around(item_x, item_y, [&] { right_click(); });
    const auto [at_x, at_y] = opens.value_or(std::pair(item_x, item_y));
    until_changed_around(at_x, at_y, [&] { click_at(item_x, item_y); });
  }
  // Through "Start Conversation" on the welcome screen: the model picked
  // by searching the card's picker for "llama", the first message typed
  // (not yet sent); the open picker's picture as `picker_shot` when named.
  void type_first_message(const std::string& text, const std::string& picker_shot = "") {
    click_at(430, 324);
    still_picture();
    click_at(476, 358);
    still_picture();
    type("llama");
    still_picture();
    if (!picker_shot.empty()) shot(picker_shot);
    keys({"Down", "Return"});
    click_at(600, 318);
    type(text);
    still_picture();
  }
  // The open rename drawer's name replaced by `name` (not yet saved).
  void rename_to(const std::string& name) {
    click_at(kRenameName.first, kRenameName.second);
    keys({"ctrl+a"});
    type(name);
    still_picture();
  }
  // Steps of the wheel where the pointer is, down (or up when negative).
  void wheel(int steps) {
    xdotool({"click", "--repeat", std::to_string(std::abs(steps)), "--delay", "30", steps > 0 ? "5" : "4"}, {});
  }
  std::vector<ProgramWindow::Id> windows() { return m_x.mapped_windows_of(m_run->pid()); }
  // The clipboard's text, as another program pastes it; none while nothing
  // holds the clipboard.
  std::string clipboard() {
    return tool_run("xclip", {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"}).value_or("");
  }
  // Waits until a window of another program with this name is shown.
  void await_window_named(const std::string& name) { tool_output("xdotool", {"search", "--sync", "--onlyvisible", "--name", name}); }
  std::filesystem::path dir() const { return m_dir.path(); }
  // The settings window that a click at (x, y) of the main window opens,
  // once painted; none when it does not come.
  std::optional<ProgramWindow::Id> open_settings_at(int x, int y) {
    click_at(x, y);
    if (!settle([&] { return windows().size() == 2; })) return std::nullopt;
    const ProgramWindow::Id id = windows().back();
    if (!settle([&] { return m_x.painted_throughout(id); })) return std::nullopt;
    return id;
  }
  // Another window closed as a window manager asks; true once the main
  // one is left alone.
  bool close_other(ProgramWindow::Id id) {
    m_x.ask_to_close(id);
    return settle([&] { return windows().size() == 1; });
  }

  // A window's picture (the main one unless named) once it has come to
  // rest: over the last thirty looks (a second and a half) it showed at most
  // two pictures, as a blinking caret does; an animation shows more. Its
  // hash.
  std::uint64_t still_picture(std::optional<ProgramWindow::Id> window = std::nullopt) {
    const ProgramWindow::Id id = window.value_or(*m_window);
    std::deque<std::uint64_t> looks;
    settle([&] {
      looks.push_back(m_x.picture_hash(id));
      if (looks.size() > 30) looks.pop_front();
      std::set<std::uint64_t> distinct(looks.begin(), looks.end());
      return looks.size() == 30 && distinct.size() <= 2;
    });
    return looks.empty() ? 0 : looks.back();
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
    argv.insert(argv.end(), words.begin(), words.end());
    tool_output("xdotool", std::move(argv));
  }
  // What a tool run on the trial's display printed; a failure of the test
  // when it fails.
  std::string tool_output(const std::string& name, std::vector<std::string> argv) {
    std::string output;
    const auto done = tool_run(name, std::move(argv), &output);
    EXPECT_TRUE(done.has_value()) << output;
    return output;
  }
  // What the tool printed when it succeeded; `output` gets it either way.
  std::optional<std::string> tool_run(const std::string& name, std::vector<std::string> argv,
                                      std::string* output = nullptr) {
    argv.insert(argv.begin(), on_path(name).string());
    auto env = testing_support::environment_without({"DISPLAY"});
    env.push_back("DISPLAY=" + m_display.name());
    SpawnedProcess tool(argv, env, m_dir / (name + ".log"));
    auto end = tool.wait(kGuard);
    if (output) *output = tool.output();
    if (!end || !end->exited || end->exit_code != 0) return std::nullopt;
    return tool.output();
  }

  testing_support::PrivateDisplay m_display;
  // As on a desktop: a window that opens takes the keyboard.
  testing_support::WindowManager m_wm;
  ProgramWindow m_x;
  testing_support::TempDir m_dir;
  std::filesystem::path m_shots;
  std::optional<SpawnedProcess> m_run;
  std::optional<ProgramWindow::Id> m_window;
  int m_starts {0};
};

}  // namespace program_trial
