/*
 * Builds a private desktop around the real program, starts it on seeded data and drives it with
 * xdotool. The constructor checks the helpers and start prepares the home before launching, then
 * waits for a painted window that has come to rest. Nothing is thrown for a missing tool or a
 * failed start: the reason goes into m_error, which callers read before using the session. Input
 * goes out through short-lived xdotool processes, while settle judges the result from the presents
 * file the program's preloaded timer writes.
 */
#include "chat_session.h"

#include <cstdlib>
#include <fstream>
#include <thread>

namespace chat_session {

using namespace std::chrono_literals;
using testing_support::SpawnedProcess;

namespace {

// Bounds against a hang; none is a measure.
constexpr auto kGuard = 120s;

// Beside the benchmark: build/<kind>/bench/frames/.
std::filesystem::path beside_the_bench(const std::filesystem::path& relative) {
  // Resolved from the executable itself, so the bench can be started from any working directory.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / relative;
}

}  // namespace

ChatSession::ChatSession(const std::vector<seeded_conversations::Conversation>& conversations) {
  if (!m_display.ok() || !m_wm.ok() || !m_x.ok()) {
    m_error = "needs Xvfb and openbox";
    return;
  }
  if (!m_bus.ok() || !m_bus.start_keyring()) {
    m_error = "needs dbus-daemon and gnome-keyring-daemon";
    return;
  }
  start(conversations);
}

// The program is closed and waited for before its files are copied, so they hold its last lines.
// The members are destroyed only after this body, so m_dir is still there to copy from.
ChatSession::~ChatSession() {
  if (m_program && m_window && m_program->running()) {
    m_x.ask_to_close(*m_window);
    (void)m_program->wait(kGuard);
  }
  if (const char* folder = std::getenv("QUORVEL_BENCH_SHOTS"); folder && *folder) {
    // A file that was not written is skipped rather than raising an exception in a destructor.
    std::error_code ignored;
    for (const char* file : {"frames.txt", "presents.txt", "program.log"})
      std::filesystem::copy_file(m_dir / file, std::filesystem::path(folder) / file,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

std::filesystem::path ChatSession::program() const {
  if (const char* other = std::getenv("QUORVEL_BENCH_PROGRAM"); other && *other) return other;
  return beside_the_bench("../../app/quorvel-ai-chat/quorvel-ai-chat");
}

std::filesystem::path ChatSession::db_file() const {
  return m_dir / "home" / ".local" / "share" / "quorvel-ai-chat" / "db" / "main.sqlite";
}

void ChatSession::start(const std::vector<seeded_conversations::Conversation>& conversations) {
  const std::filesystem::path home = m_dir / "home";
  const std::filesystem::path config = home / ".config" / "quorvel-ai-chat";
  std::filesystem::create_directories(config);
  std::filesystem::create_directories(m_dir / "run");
  std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  // Seeded before the program starts, into the data folder under which db_file finds the database.
  if (auto seeded = seeded_conversations::seed(home / ".local" / "share" / "quorvel-ai-chat", conversations, "ollama",
                                               "llama3.2:3b");
      seeded.is_error()) {
    m_error = "the conversations were not seeded: " + seeded.error().display_chain();
    return;
  }
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the program reads them.
  std::ofstream(config / "app_config.json") << "{\"ollama_api_url\":\"" << m_ollama.base_url() << "\"}";

  // The names listed are the ones set by the lines below; a variable added there belongs in this
  // list too.
  auto env = testing_support::home_environment(
      home, m_dir / "run",
      {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "LD_PRELOAD", "LP_NUM_THREADS", "QUORVEL_FRAME_TIMES", "QUORVEL_SWAP_TIMES"});
  env.push_back("DISPLAY=" + m_display.name());
  env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_bus.address());
  // llvmpipe's render threads, as the figures to compare were taken with.
  env.push_back("LP_NUM_THREADS=6");
  env.push_back("QUORVEL_FRAME_TIMES=" + (m_dir / "frames.txt").string());
  env.push_back("QUORVEL_SWAP_TIMES=" + (m_dir / "presents.txt").string());
  env.push_back("LD_PRELOAD=" + beside_the_bench("libframe_swap_times.so").string());
  if (!std::filesystem::exists(program())) {
    m_error = "no program at " + program().string();
    return;
  }
  m_program = std::make_unique<SpawnedProcess>(std::vector<std::string> {program().string()}, env, m_dir / "program.log");
  if (!m_program->started()) {
    m_error = "not started: " + program().string();
    return;
  }
  const auto until = std::chrono::steady_clock::now() + kGuard;
  // Ends when the window is painted, the program exits or the guard runs out. The window's id is
  // kept once found, and only its painting is still polled.
  while (m_program->running() && std::chrono::steady_clock::now() < until) {
    if (!m_window) m_window = m_x.mapped_window_of(m_program->pid());
    if (m_window && m_x.painted(*m_window)) break;
    std::this_thread::sleep_for(10ms);
  }
  // Checked again because the loop above can end without a painted window.
  if (!m_window || !m_x.painted(*m_window)) {
    m_error = "no painted window: " + output();
    // With no window kept, shot and point_at do nothing and the destructor does not try to close
    // through it.
    m_window.reset();
    return;
  }
  // The start's own work (the model list asked for, the sidebar read, the
  // shaders compiled) ends first.
  if (!settle()) m_error = "the window never came to rest after the start";
  else if (presents().empty()) m_error = "the swap timer saw no present: was libframe_swap_times.so preloaded?";
  // Taken even when the window never came to rest, as a picture of what it was doing.
  shot("started");
}

void ChatSession::xdotool(std::vector<std::string> words) {
  // env looks xdotool up on the PATH.
  words.insert(words.begin(), {"/usr/bin/env", "xdotool"});
  SpawnedProcess tool(words, testing_support::environment_without({}), m_dir / "xdotool.log");
  (void)tool.wait(kGuard);
}

void ChatSession::point_at(Point at) {
  // With --window the coordinates count from the window's corner, not the screen's.
  if (m_window) xdotool({"mousemove", "--window", std::to_string(*m_window), std::to_string(at.x), std::to_string(at.y)});
}

void ChatSession::click(Point at) {
  point_at(at);
  xdotool({"click", "1"});
}

void ChatSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> words {"key", "--delay", "60"};
  words.insert(words.end(), names.begin(), names.end());
  xdotool(std::move(words));
}

void ChatSession::wheel(int notches, std::chrono::milliseconds delay) {
  // X reports the wheel as buttons, 4 for up and 5 for down. wheel(-40, 50ms) thus clicks button 4
  // forty times, 50 ms apart.
  xdotool({"click", "--repeat", std::to_string(std::abs(notches)), "--delay", std::to_string(delay.count()),
           notches > 0 ? "5" : "4"});
}

bool ChatSession::settle(std::size_t frames, std::chrono::seconds guard) {
  const double began = frame_log::monotonic_ms();
  const double until = began + double(std::chrono::milliseconds(guard).count());
  for (;;) {
    std::this_thread::sleep_for(200ms);
    const double now = frame_log::monotonic_ms();
    if (!running()) return false;
    // Until a full second has passed, the span looked at would reach back before the call and
    // count older frames.
    if (now - began < 1000) continue;
    // With the default of 2, a last second with two presents is at rest and one with three is not.
    // This comes before the deadline check, so a window that is quiet at the last look still
    // succeeds.
    if (frame_log::ended_within(presents(), now - 1000, now + 1).size() <= frames) return true;
    if (now > until) return false;
  }
}

void ChatSession::shot(const std::string& step) {
  const char* folder = std::getenv("QUORVEL_BENCH_SHOTS");
  if (!folder || !*folder || !m_window) return;
  std::filesystem::create_directories(folder);
  (void)m_x.capture(*m_window, std::filesystem::path(folder) / (step + ".png"));
}

}  // namespace chat_session
