// The whole program tried as a new user tries it, from outside, on a
// display of its own with a window manager: a fresh home whose settings name two local model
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

#include "testing/local_model_server.h"
#include "testing/private_display.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "testing/window_manager.h"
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

// The xdotool name of the key that types `c` (a capital with shift).
std::string key_name(char c) {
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
  // From the welcome: "Start Conversation", then the model picker of its
  // card opened and searched.
  void search_the_picker_of_a_new_conversation(const std::string& search) {
    click_at(430, 324);
    still_picture();
    click_at(476, 358);
    still_picture();
    type(search);
    still_picture();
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

TEST(NewUserTrial, AFreshHomeWithTwoLocalServersToARestartThatKeepsEverything) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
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

// The menus' keys and the new conversation's, pressed as a user presses
// them: ctrl+w closes the settings window, ctrl+n shows the
// new-conversation screen, ctrl+q ends the program.
TEST(NewUserTrial, TheKeysCloseAWindowBeginAConversationAndQuit) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  t.name_the_servers();
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == t.window(); }));
  const std::uint64_t welcome = t.still_picture();
  const auto settings = t.open_settings_at(414, 358);
  ASSERT_TRUE(settings) << t.output();
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == *settings; }));
  t.keys({"ctrl+w"});
  ASSERT_TRUE(t.settle([&] { return t.windows().size() == 1; })) << "ctrl+w closes the settings window alone";
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == t.window(); }));
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) == welcome; }));
  t.keys({"ctrl+n"});
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) != welcome; })) << "the new-conversation screen";
  t.still_picture();
  t.shot("keys-01-new-conversation");
  t.keys({"ctrl+q"});
  EXPECT_TRUE(t.ended());
  EXPECT_EQ(unexpected_errors(t.output()), "") << t.output();
}

// The road a new user takes through the program, by pointer and keys at
// the places a person finds on screen (the window opens at its default
// 900 x 576): both servers' addresses typed into the settings form, a
// model picked by search in the new-conversation card, a reply with code,
// a table and a formula, copied and edited, a note attached, a slow reply
// stopped, the thread's drawer and the quick prompts, a
// bookmark and its drawer, a second thread moved to the other server,
// one message to both, a regenerated reply, a conversation starred,
// another renamed, a third deleted, a search, dark mode, the other kit
// and a code theme; then a restart that keeps it all.
TEST(NewUserTrial, TheConversationRoadFromTheSettingsFormToARestart) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.shot("road-01-welcome");

  // Settings, AI Providers, to the end of the list: LM Studio's address,
  // then Ollama's just above it, each saved (Save asks for the models).
  const auto opened = t.open_settings_at(414, 358);
  ASSERT_TRUE(opened) << t.output();
  const ProgramWindow::Id settings = *opened;
  t.click_in(settings, 72, 72);
  t.point_at_in(settings, 569, 455);
  t.wheel(30);
  t.still_picture(settings);
  t.shot("road-02-providers", settings);
  t.click_in(settings, 489, 103);
  t.keys({"ctrl+a"});
  t.type(t.lm_studio.base_url());
  t.still_picture(settings);
  t.click_in(settings, 837, 103);
  EXPECT_TRUE(t.settle([&] { return requests_to(t.lm_studio, "GET", "/api/v0/models") >= 1; })) << t.output();
  t.point_at_in(settings, 569, 455);
  t.wheel(-3);
  t.still_picture(settings);
  t.click_in(settings, 489, 195);
  t.keys({"ctrl+a"});
  t.type(t.ollama.base_url());
  t.still_picture(settings);
  t.click_in(settings, 837, 195);
  EXPECT_TRUE(t.settle([&] { return requests_to(t.ollama, "GET", "/api/tags") >= 1; })) << t.output();
  t.still_picture(settings);
  t.shot("road-03-addresses-saved", settings);
  ASSERT_TRUE(t.close_other(settings));

  // "Start Conversation", the picker searched for llama, a first message.
  t.search_the_picker_of_a_new_conversation("llama");
  t.shot("road-04-picker");
  t.keys({"Down", "Return"});
  t.click_at(600, 318);
  t.type("Show me code, a table and a formula");
  t.still_picture();
  t.shot("road-05-card");
  t.keys({"Return"});
  // Finished replies (the generator ends each with "That is all.").
  const auto first_replies = [&] {
    return t.count(
        "SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Show me code') > 0 AND "
        "instr(content, 'That is all') > 0");
  };
  const auto second_replies = [&] {
    return t.count(
        "SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Now a table please') > 0 AND "
        "instr(content, 'That is all') > 0");
  };
  ASSERT_TRUE(t.settle([&] { return first_replies() == 1; })) << t.output();
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-06-reply");
  EXPECT_EQ(t.count("SELECT count(*) FROM threads WHERE provider_id = 'ollama' AND model_id = 'llama3.2:3b'"), 1);

  // The reply copied from its action row: another program pastes its
  // markdown.
  t.click_at(344, 352);
  EXPECT_TRUE(t.settle([&] {
    const std::string pasted = t.clipboard();
    return pasted.find("Show me code") != std::string::npos && pasted.find("That is all.") != std::string::npos;
  })) << t.clipboard();

  // The reply edited in its drawer: a word typed before its text, saved.
  t.click_at(408, 352);
  t.still_picture();
  t.click_at(540, 160);
  t.keys({"ctrl+Home"});
  t.type("Edited. ");
  t.still_picture();
  t.shot("road-06a-edit");
  t.click_at(838, 452);
  EXPECT_TRUE(t.settle([&] {
    return t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND content LIKE '\"Edited. You asked: Show me code%'") == 1;
  })) << t.output();
  t.point_at(1000, 560);
  t.still_picture();

  // A note attached through the file dialog (zenity's, its path typed as a
  // user types one) and sent: the server reads its text.
  const std::filesystem::path note = t.dir() / "notes.txt";
  std::ofstream(note) << "Remember the milk.\n";
  t.click_at(417, 458);
  t.await_window_named("zenity");
  // The dialog takes keys once it has the focus and has drawn its list.
  ASSERT_TRUE(t.settle([&] { return t.x().focused() != t.window(); }));
  std::this_thread::sleep_for(1s);
  t.keys({"ctrl+l"});
  std::this_thread::sleep_for(300ms);
  t.type(note.string());
  std::this_thread::sleep_for(300ms);
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] { return t.windows().size() == 1 && t.x().focused() == t.window(); }));
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-06b-attached");
  t.click_at(510, 499);
  t.type("What does the note say?");
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] {
    return t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Remember the milk.') > 0 AND "
                   "instr(content, 'That is all') > 0") == 1;
  })) << t.output();
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE role = 'User' AND instr(content, '\"name\":\"notes.txt\"') > 0"), 1);

  // A slow reply stopped from its action row: the program drops the
  // stream, the reply never finishes.
  testing_support::LocalServerFaults slow;
  slow.gap = 300ms;
  t.ollama.set_faults(slow);
  const std::size_t chats = requests_to(t.ollama, "POST", "/api/chat");
  const std::size_t dropped = t.ollama.disconnects();
  t.click_at(510, 499);
  t.type("Tell me a story");
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] { return requests_to(t.ollama, "POST", "/api/chat") > chats; }));
  std::this_thread::sleep_for(1500ms);
  t.click_at(504, 352);
  EXPECT_TRUE(t.settle([&] { return t.ollama.disconnects() > dropped; })) << t.output();
  t.ollama.set_faults({});
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-06c-stopped");
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Tell me a story') > 0 AND "
                    "instr(content, 'That is all') > 0"),
            0);

  // The thread's settings drawer and the quick prompt menu, each closed
  // with Escape.
  t.click_at(569, 540);
  t.still_picture();
  t.shot("road-07-thread-drawer");
  t.keys({"Escape"});
  t.click_at(649, 540);
  t.still_picture();
  t.shot("road-08-quick-prompts");
  t.keys({"Escape"});
  t.still_picture();

  // The reply bookmarked from its action row, then the bookmarks drawer.
  t.click_at(376, 352);
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM messages WHERE is_pinned = 1") == 1; }));
  t.click_at(663, 16);
  t.still_picture();
  t.shot("road-09-bookmarks");
  t.keys({"Escape"});
  t.still_picture();

  // "New thread", moved to LM Studio's model in its pill's drawer.
  t.click_at(615, 16);
  const auto threads_of_the_conversation = [&] {
    return t.count("SELECT count(*) FROM threads WHERE conversation_id = "
                   "(SELECT conversation_id FROM threads WHERE model_id = 'llama3.2:3b' LIMIT 1)");
  };
  ASSERT_TRUE(t.settle([&] { return threads_of_the_conversation() == 2; })) << t.output();
  t.still_picture();
  t.click_at(823, 391);
  t.still_picture();
  t.click_at(648, 116);
  t.still_picture();
  t.type("qwen3");
  t.keys({"Down", "Return"});
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM threads WHERE provider_id = 'lm-studio' AND model_id = 'qwen3-8b'") == 1; }));
  t.keys({"Escape"});
  t.point_at(1000, 560);
  t.still_picture();

  // One message to both threads: each server answers its own.
  t.click_at(510, 499);
  t.type("Now a table please");
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] { return second_replies() == 2; })) << t.output();
  EXPECT_GE(requests_to(t.lm_studio, "POST", "/v1/chat/completions"), 1u);
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-10-two-threads");

  // The second thread's reply regenerated: asked again of LM Studio.
  const std::size_t asked = requests_to(t.lm_studio, "POST", "/v1/chat/completions");
  t.click_at(772, 352);
  EXPECT_TRUE(t.settle([&] { return requests_to(t.lm_studio, "POST", "/v1/chat/completions") > asked; }));
  EXPECT_TRUE(t.settle([&] { return second_replies() == 2; }));

  // The sidebar (the road's conversation first, then the six of the
  // onboarding): "Travel Planner" starred from its row's menu (it moves to
  // the top), "LaTeX Math Tutor" renamed in its drawer, "Short Video
  // Generation" deleted through its dialog, then a search.
  t.point_at(100, 322);
  t.still_picture();
  t.right_click();
  t.still_picture();
  t.shot("road-11-conversation-menu");
  t.click_at(140, 350);
  EXPECT_TRUE(t.settle([&] {
    return t.count("SELECT count(*) FROM conversations WHERE is_pinned = 1 AND name LIKE 'Travel Planner%'") == 1;
  }));
  t.still_picture();
  t.point_at(100, 322);
  t.right_click();
  t.still_picture();
  t.click_at(140, 382);
  t.still_picture();
  t.click_at(680, 133);
  t.keys({"ctrl+a"});
  t.type("Math notes");
  t.still_picture();
  t.shot("road-12-rename");
  t.click_at(837, 192);
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM conversations WHERE name = 'Math notes'") == 1; }));
  t.still_picture();
  const std::int64_t before_delete = t.count("SELECT count(*) FROM conversations");
  t.point_at(100, 250);
  t.right_click();
  t.still_picture();
  t.click_at(140, 342);
  t.still_picture();
  t.shot("road-13-delete-dialog");
  t.click_at(590, 326);
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM conversations") == before_delete - 1; }));
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE name = 'Short Video Generation'"), 0);
  t.click_at(200, 63);
  t.type("math");
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-14-search");
  t.click_at(200, 63);
  t.keys({"ctrl+a", "BackSpace"});
  t.point_at(1000, 560);
  t.still_picture();

  // Dark from the title bar.
  t.click_at(711, 16);
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-15-dark");

  // The settings again, from the title bar: the Shadow UI kit, then a code
  // theme for light mode from its list.
  const auto reopened = t.open_settings_at(759, 16);
  ASSERT_TRUE(reopened) << t.output();
  const ProgramWindow::Id general = *reopened;
  t.still_picture(general);
  t.click_in(general, 816, 227);
  t.still_picture(general);
  t.click_in(general, 831, 304);
  EXPECT_TRUE(t.settle([&] { return read_file(t.config_file()).find("\"theme_variant\":\"Shadow UI\"") != std::string::npos; }));
  t.still_picture(general);
  t.click_in(general, 771, 504);
  t.still_picture(general);
  t.shot("road-16-code-themes", general);
  t.click_in(general, 752, 524);
  EXPECT_TRUE(t.settle([&] {
    return read_file(t.config_file()).find("\"syntax_light_theme_name\":\"Catppuccin Latte\"") != std::string::npos;
  }));
  t.still_picture(general);
  t.shot("road-17-shadow-ui-settings", general);
  ASSERT_TRUE(t.close_other(general));
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-18-shadow-ui-dark");
  const std::int64_t conversations = t.count("SELECT count(*) FROM conversations");
  ASSERT_TRUE(t.close());

  // Again: the addresses, the conversation, its threads, the bookmark and
  // dark mode all kept.
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.shot("road-19-restarted");
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations"), conversations);
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE is_pinned = 1"), 1);
  EXPECT_EQ(t.count("SELECT count(*) FROM threads WHERE model_id = 'qwen3-8b'"), 1);
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE is_pinned = 1 AND name LIKE 'Travel Planner%'"), 1);
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE name = 'Math notes'"), 1);
  const std::string saved = read_file(t.config_file());
  EXPECT_NE(saved.find(t.ollama.base_url()), std::string::npos) << saved;
  EXPECT_NE(saved.find(t.lm_studio.base_url()), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"app_theme_mode\":\"DARK\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"theme_variant\":\"Shadow UI\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"syntax_light_theme_name\":\"Catppuccin Latte\""), std::string::npos) << saved;
  ASSERT_TRUE(t.close());
  EXPECT_EQ(unexpected_errors(t.output()), "") << t.output();
}

// Servers that never stop: a model list without end, then a reply that
// runs on at a megabyte a second. The list fails and the program goes on;
// closing the window during the reply cancels the transfer, keeps what was
// shown and ends the program with status 0 (the time it took is reported,
// not judged).
TEST(NewUserTrial, ServersThatNeverStopHoldNeitherTheProgramNorItsClose) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  t.name_the_servers();
  testing_support::LocalServerFaults endless_list;
  endless_list.endless_list = true;
  t.lm_studio.set_faults(endless_list);
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return requests_to(t.lm_studio, "GET", "/api/v0/models") == 1; })) << t.output();
  EXPECT_TRUE(t.lm_studio.wait_for_pours_to_end(kGuard)) << "the list is left at its bound";
  t.still_picture();

  testing_support::LocalServerFaults runaway;
  runaway.runaway = true;
  runaway.bytes_per_second = 1'000'000;
  t.ollama.set_faults(runaway);
  t.search_the_picker_of_a_new_conversation("llama");
  t.keys({"Down", "Return"});
  t.click_at(600, 318);
  t.type("Tell me a long story");
  t.keys({"Return"});
  const auto stored = [&] {
    return t.count("SELECT length(content) FROM messages WHERE role = 'Assistant' AND instr(content, 'Tell me a long story') > 0");
  };
  ASSERT_TRUE(t.settle([&] { return stored() > 0; })) << t.output();
  // Some seconds of the reply, megabytes of it shown.
  ASSERT_TRUE(t.settle([&] { return t.ollama.poured_bytes() > 3'000'000; })) << t.output();
  t.shot("runaway-01-streaming");
  const std::int64_t before_close = stored();
  const std::size_t dropped = t.ollama.disconnects();
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(t.close());
  const auto exited = std::chrono::steady_clock::now();
  RecordProperty("close_to_exit_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(exited - asked).count()));
  EXPECT_TRUE(t.ollama.wait_for_pours_to_end(kGuard));
  EXPECT_GT(t.ollama.disconnects(), dropped);
  // What was shown is kept: at least what was stored before the close,
  // the reply again and again.
  EXPECT_GE(stored(), before_close);
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND "
                    "content LIKE '\"You asked: Tell me a long story\\n\\nThat is all.You asked: Tell me%'"),
            1);
}

}  // namespace
