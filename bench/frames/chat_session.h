#pragma once
// ChatSession: the real program as the frame benchmark runs it, seen from
// outside: an X display of its own (Xvfb) with a window manager, a session
// bus with an unlocked keyring, a loopback Ollama server, a fresh home whose
// database holds seeded conversations and whose settings name the server;
// the program started there with llvmpipe's threads fixed, its frame times
// (QUORVEL_FRAME_TIMES) and its presents (the preloaded swap timer) written
// to files, driven by xdotool and closed through its window.
//
//   ChatSession session({{"Stream", 1000}, {"Long", 10000}});
//   if (!session.error().empty()) ... skip ...
//   session.click(kFirstRow);
//   const double t = frame_log::monotonic_ms();
//   session.keys({"a"});
//   ... frame_log::ended_within(session.frames(), t, t + 450) ...
//
// QUORVEL_BENCH_PROGRAM names another build of the program (figures before
// and after a change); QUORVEL_BENCH_SHOTS a folder for pictures of the
// window at each step and, at the end, the frame lines and the log.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_log.h"
#include "seeded_conversations.h"
#include "testing/local_model_server.h"
#include "testing/private_display.h"
#include "testing/private_session_bus.h"
#include "testing/process_usage.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "testing/window_manager.h"

namespace chat_session {

// A point of the program's window, in its pixels.
struct Point {
  int x { 0 };
  int y { 0 };
};

class ChatSession {
 public:
  explicit ChatSession(const std::vector<seeded_conversations::Conversation>& conversations);
  ~ChatSession();
  ChatSession(const ChatSession&) = delete;
  ChatSession& operator=(const ChatSession&) = delete;

  // Empty once the program shows its window; else what stood in the way.
  const std::string& error() const { return m_error; }
  std::filesystem::path program() const;
  pid_t pid() const { return m_program ? m_program->pid() : -1; }
  bool running() const { return m_program && m_program->running(); }
  std::string output() const { return m_program ? m_program->output() : std::string(); }
  testing_support::LocalModelServer& ollama() { return m_ollama; }
  std::filesystem::path db_file() const;

  // The pointer moved there, and a click of the first button.
  void click(Point at);
  void point_at(Point at);
  // Key presses as xdotool names them ("a", "Return", "ctrl+a").
  void keys(const std::vector<std::string>& names);
  // `notches` steps of the wheel where the pointer is, `delay` apart; up
  // when negative.
  void wheel(int notches, std::chrono::milliseconds delay);

  // Every frame the platform timed so far (none for a build that writes no
  // frame times), and every present the swap timer saw.
  std::vector<frame_log::Frame> frames() const { return frame_log::read_frames(m_dir / "frames.txt"); }
  std::vector<frame_log::Frame> presents() const { return frame_log::read_frames(m_dir / "presents.txt"); }
  testing_support::ProcessUsage usage() const { return testing_support::process_usage(pid()); }

  // Until the window has drawn at most `frames` frames (a caret's blinks)
  // over the last second, within `guard`; false when it never came to rest.
  bool settle(std::size_t frames = 2, std::chrono::seconds guard = std::chrono::seconds(120));
  // The window's picture as "<step>.png" in the QUORVEL_BENCH_SHOTS folder,
  // when one is named.
  void shot(const std::string& step);

 private:
  void xdotool(std::vector<std::string> words);
  void start(const std::vector<seeded_conversations::Conversation>& conversations);

  testing_support::TempDir m_dir;
  testing_support::PrivateDisplay m_display;
  testing_support::WindowManager m_wm;
  testing_support::ProgramWindow m_x;
  testing_support::PrivateSessionBus m_bus { m_dir / "bus" };
  testing_support::LocalModelServer m_ollama { testing_support::LocalServerKind::Ollama, {"llama3.2:3b"} };
  std::unique_ptr<testing_support::SpawnedProcess> m_program;
  std::optional<testing_support::ProgramWindow::Id> m_window;
  std::string m_error;
};

}  // namespace chat_session
