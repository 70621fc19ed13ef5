// The whole program on a desktop, from outside, on a display and window
// manager of the test's own: drawn at the desktop's scale (a 192 dpi
// screen whose Xft.dpi xrdb sets, then changed while it runs); a second
// start on the same data folder, which shows the first one's window and
// ends; the log file it leaves; and the attach button's file chooser: the
// portal's, zenity's, or a word on what to install.
//
// QUORVEL_DESKTOP_SHOTS names a folder for the pictures of every step.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

#include "loom-linux/tests/reference_images.h"
#include "program_under_test.h"
#include "testing/file_chooser_portal.h"
#include "testing/private_display.h"
#include "testing/private_session_bus.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "testing/window_manager.h"

namespace desktop_program_test {

using namespace std::chrono_literals;
using testing_support::ProgramWindow;
using testing_support::SpawnedProcess;

// Bounds against a hang; none is a measure.
constexpr auto kGuard = 180s;
// Where a fresh 900 x 576 window shows the welcome's Start Conversation and
// then the input bar's + button.
constexpr std::pair<int, int> kStartConversation {430, 324};
constexpr std::pair<int, int> kAttachButton {421, 276};

// Where the input bar shows the first attachment's chip, right of the +
// button, and where the second toast stands (the first says the keys cannot
// be read), in a fresh window: x, y, width, height.
struct Area {
  int x, y, width, height;
};
constexpr Area kFirstChip {438, 256, 124, 40};
constexpr Area kSecondToast {570, 114, 324, 100};
constexpr const char* kReferences = "app/quorvel-ai-chat/tests/data/reference";

// The area of a window's picture.
loom_linux::testing_gl::RgbaImage picture_area(const std::filesystem::path& png, Area a) {
  loom_linux::testing_gl::RgbaImage out {std::uint32_t(a.width), std::uint32_t(a.height), {}};
  auto whole = loom_linux::testing_gl::read_png(png);
  EXPECT_TRUE(whole) << png;
  if (!whole || whole->width < std::uint32_t(a.x + a.width) || whole->height < std::uint32_t(a.y + a.height)) return out;
  for (int y = a.y; y < a.y + a.height; ++y) {
    const auto* row = whole->pixels.data() + (std::size_t(y) * whole->width + std::size_t(a.x)) * 4;
    out.pixels.insert(out.pixels.end(), row, row + std::size_t(a.width) * 4);
  }
  return out;
}

using program_under_test::program;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned mode_of(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A home, a display and openbox of the test's own; the program started in
// them as a user starts it.
class Desktop {
 public:
  explicit Desktop(testing_support::DisplayOptions screen = {}) : m_display(screen) {
    for (const char* folder : {"home/.local/share", "home/.config", "home/.cache", "run"})
      std::filesystem::create_directories(m_dir / folder);
    std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    if (const char* shots = std::getenv("QUORVEL_DESKTOP_SHOTS"); shots && *shots) m_shots = shots;
    else m_shots = m_dir / "shots";
    std::filesystem::create_directories(m_shots);
    if (m_display.ok()) m_wm.emplace();
    if (m_wm && m_wm->ok()) m_x.emplace();
  }
  bool ok() const { return m_x && m_x->ok(); }
  std::filesystem::path home() const { return m_dir / "home"; }
  std::filesystem::path dir() const { return m_dir.path(); }
  ProgramWindow& x() { return *m_x; }

  // The program, started with the home's folders and `extra` variables
  // (DBUS_SESSION_BUS_ADDRESS and PATH are the test's to name: without
  // them there is no session bus and the test's own PATH).
  std::unique_ptr<SpawnedProcess> start(const std::string& name, std::vector<std::string> extra = {}) {
    auto env = testing_support::home_environment(home(), m_dir / "run",
                                                 {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GDK_SCALE", "QUORVEL_SCALE"});
    env.push_back("DISPLAY=" + m_display.name());
    for (auto& variable : extra) {
      if (variable.rfind("PATH=", 0) == 0) {
        for (auto& kept : env)
          if (kept.rfind("PATH=", 0) == 0) kept = variable;
      } else {
        env.push_back(std::move(variable));
      }
    }
    return std::make_unique<SpawnedProcess>(std::vector<std::string> {program().string()}, env, m_dir / (name + ".log"));
  }
  // The program's window once mapped and painted; none (a failure) when it
  // does not come.
  std::optional<ProgramWindow::Id> window_of(SpawnedProcess& run) {
    std::optional<ProgramWindow::Id> window;
    if (!settle(run, [&] { return (window = m_x->mapped_window_of(run.pid())) && m_x->painted(*window); })) {
      ADD_FAILURE() << "no painted window\n" << run.output();
      return std::nullopt;
    }
    return window;
  }
  // Until `done` holds, the program ends or the guard runs out.
  bool settle(SpawnedProcess& run, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (!done()) {
      if (!run.running() || std::chrono::steady_clock::now() > until) return done();
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  // Closed through its window; true when it ended by itself with status 0.
  bool close(SpawnedProcess& run, ProgramWindow::Id window) {
    m_x->ask_to_close(window);
    auto end = run.wait(kGuard);
    EXPECT_TRUE(end && end->exited && end->exit_code == 0) << run.output();
    return end && end->exited && end->exit_code == 0;
  }
  // The window's picture once it rests (two looks alike a second apart);
  // the file it is kept in.
  std::filesystem::path shot(ProgramWindow::Id window, const std::string& step) {
    std::uint64_t last = 0;
    for (int i = 0; i < 60; ++i) {
      const std::uint64_t now = m_x->picture_hash(window);
      if (now != 0 && now == last) break;
      last = now;
      std::this_thread::sleep_for(500ms);
    }
    EXPECT_TRUE(m_x->capture(window, m_shots / (step + ".png"))) << step;
    return m_shots / (step + ".png");
  }
  // Runs a tool on the display; its exit status.
  int tool(const std::vector<std::string>& argv) {
    auto env = testing_support::environment_without({"DISPLAY"});
    env.push_back("DISPLAY=" + m_display.name());
    SpawnedProcess run(argv, env, m_dir / "tool.log");
    auto end = run.wait(kGuard);
    return end && end->exited ? end->exit_code : -1;
  }
  bool set_xft_dpi(int dpi) {
    std::ofstream(m_dir / "resources") << "Xft.dpi:\t" << dpi << "\n";
    return tool({"/usr/bin/xrdb", "-merge", (m_dir / "resources").string()}) == 0;
  }
  void click_at(ProgramWindow::Id window, int x, int y) {
    tool({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
          "sleep", "0.2", "click", "1"});
  }

 private:
  testing_support::TempDir m_dir;
  testing_support::PrivateDisplay m_display;
  std::optional<testing_support::WindowManager> m_wm;
  std::optional<ProgramWindow> m_x;
  std::filesystem::path m_shots;
};

TEST(DesktopProgram, OpensAtTheDesktopsScaleAndALiveChangeOfXftDpiRescalesIt) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  if (!have("xrdb")) GTEST_SKIP() << "needs xrdb";
  Desktop desktop({.width = 2560, .height = 1600, .dpi = 192});
  if (!desktop.ok()) GTEST_SKIP() << "needs Xvfb and openbox";
  ASSERT_TRUE(desktop.set_xft_dpi(192));
  auto run = desktop.start("scaled");
  ASSERT_TRUE(run->started());
  auto window = desktop.window_of(*run);
  ASSERT_TRUE(window);
  using Size = std::optional<std::pair<int, int>>;
  Size size;
  EXPECT_TRUE(desktop.settle(*run, [&] { return (size = desktop.x().size(*window)) == Size({1800, 1152}); }))
      << "900 x 576 at 2x: " << (size ? size->first : 0) << " x " << (size ? size->second : 0);
  desktop.shot(*window, "scale-2x");

  ASSERT_TRUE(desktop.set_xft_dpi(96));
  EXPECT_TRUE(desktop.settle(*run, [&] { return (size = desktop.x().size(*window)) == Size({900, 576}); }))
      << "halved: " << (size ? size->first : 0) << " x " << (size ? size->second : 0);
  desktop.shot(*window, "scale-1x");
  EXPECT_TRUE(desktop.close(*run, *window));

  // The README's variable forces a scale over the desktop's.
  auto forced = desktop.start("forced", {"QUORVEL_SCALE=1.5"});
  auto forced_window = desktop.window_of(*forced);
  ASSERT_TRUE(forced_window);
  EXPECT_TRUE(desktop.settle(*forced, [&] { return (size = desktop.x().size(*forced_window)) == Size({1350, 864}); }))
      << "at 1.5: " << (size ? size->first : 0) << " x " << (size ? size->second : 0);
  desktop.shot(*forced_window, "scale-1_5x-forced");
  EXPECT_TRUE(desktop.close(*forced, *forced_window));
}

// From its first moment on the screen the window shows a frame, never the
// black of a window nothing has drawn in: watched closely from the start,
// over a new home and again over the home the first start left.
TEST(DesktopProgram, TheWindowShowsAFrameFromTheMomentItIsMapped) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Desktop desktop;
  if (!desktop.ok()) GTEST_SKIP() << "needs Xvfb and openbox";
  for (const char* start : {"new-home", "same-home"}) {
    SCOPED_TRACE(start);
    auto run = desktop.start(start);
    std::optional<ProgramWindow::Id> window;
    const auto until = std::chrono::steady_clock::now() + kGuard;
    while (!(window = desktop.x().mapped_window_of(run->pid())) && run->running() &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(window) << run->output();
    EXPECT_TRUE(desktop.x().painted_throughout(*window)) << "mapped before its first frame";
    EXPECT_TRUE(desktop.close(*run, *window));
  }
}

// Also the log file: the start's ERROR lines (a home without a session bus
// says its keys cannot be read), private, named from the checkout.
TEST(DesktopProgram, ASecondStartShowsTheFirstOnesWindowAndEndsAndAStoppedFirstIsSaid) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  if (!have("xdotool")) GTEST_SKIP() << "needs xdotool";
  Desktop desktop;
  if (!desktop.ok()) GTEST_SKIP() << "needs Xvfb and openbox";
  auto first = desktop.start("first");
  auto window = desktop.window_of(*first);
  ASSERT_TRUE(window);
  ASSERT_TRUE(desktop.settle(*first, [&] { return count(first->output(), "keys cannot be read") > 0; }));

  // Out of sight: minimised.
  ASSERT_EQ(desktop.tool({"/usr/bin/xdotool", "windowminimize", "--sync", std::to_string(*window)}), 0);
  ASSERT_FALSE(desktop.x().mapped_window_of(first->pid()));
  auto second = desktop.start("second");
  auto end = second->wait(kGuard);
  ASSERT_TRUE(end) << second->output();
  EXPECT_TRUE(end->exited && end->exit_code == 0) << "exit " << end->exit_code << "\n" << second->output();
  EXPECT_TRUE(desktop.settle(*first, [&] { return desktop.x().mapped_window_of(first->pid()) == window; }))
      << "the first window shows again";
  EXPECT_TRUE(desktop.settle(*first, [&] { return desktop.x().focused() == *window; })) << "with the keyboard";
  EXPECT_EQ(count(second->output(), "ERROR"), 0u) << second->output();

  // A first start that does not answer: the later one says so and fails.
  first->signal(SIGSTOP);
  auto third = desktop.start("third");
  auto stopped_end = third->wait(kGuard);
  first->signal(SIGCONT);
  ASSERT_TRUE(stopped_end) << third->output();
  EXPECT_TRUE(stopped_end->exited && stopped_end->exit_code == 2) << "exit " << stopped_end->exit_code;
  EXPECT_NE(third->output().find("is already running on " + (desktop.home() / ".local/share/quorvel-ai-chat").string() +
                                 ", but it did not show its window within 2000 ms"),
            std::string::npos)
      << third->output();
  EXPECT_TRUE(desktop.close(*first, *window));

  const auto log = desktop.home() / ".local" / "state" / "quorvel-ai-chat" / "quorvel-ai-chat.log";
  ASSERT_TRUE(std::filesystem::exists(log));
  EXPECT_EQ(mode_of(log.parent_path()), 0700u);
  EXPECT_EQ(mode_of(log), 0600u);
  const std::string text = read_file(log);
  EXPECT_GE(count(text, "keys cannot be read"), 1u) << text;
  // Each line: the level, then the source file from the checkout.
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end_of_line = text.find('\n', start);
    if (end_of_line == std::string::npos) end_of_line = text.size();
    const std::string line = text.substr(start, end_of_line - start);
    start = end_of_line + 1;
    if (line.empty()) continue;
    ++lines;
    const std::string source = line.substr(7, line.find(':', 7) - 7);
    EXPECT_TRUE(source.rfind("app/quorvel-ai-chat/", 0) == 0 || source.rfind("libs/", 0) == 0) << line;
  }
  EXPECT_GE(lines, 1u);
  EXPECT_EQ(text.find(std::filesystem::current_path().root_path().string() + "work/"), std::string::npos);
}

// The attach button (the input bar's +) of a new conversation, three times:
// with a portal on the session bus, which is asked for the chat window's
// files; without one, where zenity is; and with neither, where the user
// reads what to install. What the window shows is read from its picture:
// the chosen note's chip beside the + (the same for both choosers), and
// the toast that names what to install, against references made on this
// machine (QUORVEL_UPDATE_REFERENCES=1 writes them anew).
TEST(DesktopProgram, TheAttachButtonOpensThePortalsChooserElseZenitysElseSaysWhatToInstall) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  if (!have("xdotool")) GTEST_SKIP() << "needs xdotool";
  Desktop desktop;
  if (!desktop.ok()) GTEST_SKIP() << "needs Xvfb and openbox";
  const auto note = desktop.home() / "note.txt";
  std::ofstream(note) << "a note to attach\n";
  // A new conversation's input bar, then its + button; the input bar's
  // picture before the click.
  const auto attach = [&](SpawnedProcess& run, ProgramWindow::Id window, const std::string& step) {
    desktop.shot(window, step + "-welcome");
    desktop.click_at(window, kStartConversation.first, kStartConversation.second);
    const auto before = desktop.shot(window, step + "-conversation");
    desktop.click_at(window, kAttachButton.first, kAttachButton.second);
    (void)run;
    return before;
  };
  // The picture once a chip stands beside the + (its area no longer as it
  // was before the click).
  const auto attached = [&](SpawnedProcess& run, ProgramWindow::Id window, const std::filesystem::path& before,
                            const std::string& step) {
    std::filesystem::path now;
    EXPECT_TRUE(desktop.settle(run, [&] {
      now = desktop.shot(window, step);
      return picture_area(now, kFirstChip).pixels != picture_area(before, kFirstChip).pixels;
    })) << "no chip";
    return now;
  };

  {
    testing_support::PrivateSessionBus bus(desktop.dir() / "bus");
    ASSERT_TRUE(bus.ok());
    testing_support::FileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.ok());
    portal.answer_files({"file://" + note.string()});
    auto run = desktop.start("portal", {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    auto window = desktop.window_of(*run);
    ASSERT_TRUE(window);
    const auto before = attach(*run, *window, "portal");
    ASSERT_TRUE(portal.wait_for_calls(1)) << run->output();
    const auto call = portal.calls()[0];
    char parent[32];
    std::snprintf(parent, sizeof parent, "x11:%lx", static_cast<unsigned long>(*window));
    EXPECT_EQ(call.parent_window, parent);
    EXPECT_EQ(call.title, "Open");
    EXPECT_TRUE(call.multiple);
    EXPECT_FALSE(call.directory);
    loom_linux::testing_gl::expect_matches_reference_in(
        kReferences, "desktop_attached_note_chip",
        picture_area(attached(*run, *window, before, "portal-attached"), kFirstChip));
    EXPECT_TRUE(desktop.close(*run, *window));
  }
  {
    // zenity alone on the PATH, a stand-in that answers with the note.
    const auto bin = desktop.dir() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "zenity") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (desktop.dir() / "zenity.args").string()
                                  << "\"\nprintf '%s\\n' '" << note.string() << "'\n";
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    auto run = desktop.start("zenity", {"PATH=" + bin.string()});
    auto window = desktop.window_of(*run);
    ASSERT_TRUE(window);
    const auto before = attach(*run, *window, "zenity");
    EXPECT_TRUE(desktop.settle(*run, [&] { return std::filesystem::exists(desktop.dir() / "zenity.args"); }))
        << run->output();
    EXPECT_NE(read_file(desktop.dir() / "zenity.args").find("--file-selection"), std::string::npos);
    // The same chip as the portal's choice made.
    loom_linux::testing_gl::expect_matches_reference_in(
        kReferences, "desktop_attached_note_chip",
        picture_area(attached(*run, *window, before, "zenity-attached"), kFirstChip));
    EXPECT_TRUE(desktop.close(*run, *window));
  }
  {
    const auto empty = desktop.dir() / "empty";
    std::filesystem::create_directories(empty);
    auto run = desktop.start("none", {"PATH=" + empty.string()});
    auto window = desktop.window_of(*run);
    ASSERT_TRUE(window);
    const auto before = attach(*run, *window, "none");
    const std::string said = "No file chooser found: install xdg-desktop-portal-gtk, zenity or kdialog";
    EXPECT_TRUE(desktop.settle(*run, [&] { return run->output().find(said) != std::string::npos; })) << run->output();
    const std::string out = run->output();
    const auto line = out.rfind('\n', out.find(said)) + 1;
    EXPECT_NE(out.substr(line, out.find(said) - line).find("ERROR"), std::string::npos) << "an ERROR line";
    EXPECT_EQ(count(out, said), 1u) << out;
    const auto said_shot = desktop.shot(*window, "none-said");
    loom_linux::testing_gl::expect_matches_reference_in(kReferences, "desktop_no_file_chooser_toast",
                                                        picture_area(said_shot, kSecondToast));
    EXPECT_EQ(picture_area(said_shot, kFirstChip).pixels, picture_area(before, kFirstChip).pixels)
        << "nothing attached";
    EXPECT_TRUE(desktop.close(*run, *window));
  }
}

}  // namespace desktop_program_test
