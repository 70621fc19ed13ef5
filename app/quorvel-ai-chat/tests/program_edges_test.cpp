// The whole program as a user starts it, on the test display, at its
// edges: without a session bus, on a bus without a keyring, with a keyring
// that stopped answering (SIGSTOP) and with one that answers. Each start
// is closed through its window, and read from outside: the exit status,
// the ERROR lines it printed, the processes it left and the folders a
// launched bus would make.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.h"
#include "testing/private_session_bus.h"
#include "testing/program_window.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"

namespace program_edges_test {

using namespace std::chrono_literals;
using testing_support::SpawnedProcess;

constexpr std::string_view kKeyringLine = "keys cannot be read from the system keyring: ";
// Bounds against a hang; none is a measure.
constexpr auto kWindowGuard = 180s;
constexpr auto kExitGuard = 60s;

using program_under_test::program;

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The command lines of the processes whose environment carries the mark.
std::vector<std::string> processes_marked(const std::string& mark) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    const std::string text {std::istreambuf_iterator<char>(environ), std::istreambuf_iterator<char>()};
    if (text.find(mark) == std::string::npos) continue;
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    std::string command {std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
    for (char& c : command) c = c == '\0' ? ' ' : c;
    found.push_back(entry.path().filename().string() + ": " + command);
  }
  return found;
}

enum class Bus { Absent, WithoutKeyring, StoppedKeyring, Keyring };

struct Case {
  const char* what;
  Bus bus;
  // How often the keyring line is printed, and what it names.
  std::size_t keyring_lines;
  std::string_view cause;
};

TEST(ProgramEdges, ClosedThroughItsWindowTheProgramEndsCleanAndAlone) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  testing_support::ProgramWindow display;
  if (!display.ok()) GTEST_SKIP() << "needs a display";
  const Case cases[] = {
      {"without a session bus", Bus::Absent, 1, "no D-Bus session bus is running"},
      {"on a bus without a keyring", Bus::WithoutKeyring, 1, "org.freedesktop.secrets"},
      {"with a stopped keyring", Bus::StoppedKeyring, 0, ""},
      {"with a keyring that answers", Bus::Keyring, 0, ""},
  };
  static std::atomic<int> runs {0};
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const auto home = dir / "home";
    const auto runtime = dir / "run";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    std::optional<testing_support::PrivateSessionBus> bus;
    if (c.bus != Bus::Absent) {
      bus.emplace(dir / "bus");
      ASSERT_TRUE(bus->ok()) << c.what;
      if (c.bus != Bus::WithoutKeyring) {
        ASSERT_TRUE(bus->start_keyring()) << c.what;
      }
      if (c.bus == Bus::StoppedKeyring) bus->keyring()->signal(SIGSTOP);
    }
    const std::string mark = "QUORVEL_EDGE_RUN=" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    auto env = testing_support::home_environment(home, runtime, {"DBUS_SESSION_BUS_ADDRESS"});
    env.push_back(mark);
    if (bus) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address());

    SpawnedProcess run({program().string()}, env, dir / "program.log");
    ASSERT_TRUE(run.started()) << c.what;
    std::optional<testing_support::ProgramWindow::Id> window;
    const auto until = std::chrono::steady_clock::now() + kWindowGuard;
    while (!(window = display.mapped_window_of(run.pid())) && run.running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(window) << c.what << ": no window\n" << run.output();
    // A failing keyring is told once its reads have failed; a close before
    // that cuts them off (which tells nothing).
    while (c.keyring_lines > 0 && count(run.output(), kKeyringLine) == 0 && run.running() &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(100ms);
    display.ask_to_close(*window);
    auto end = run.wait(kExitGuard);
    ASSERT_TRUE(end) << c.what << ": still running after the close\n" << run.output();
    const std::string output = run.output();
    EXPECT_TRUE(end->exited && end->exit_code == 0)
        << c.what << ": exit " << end->exit_code << " signal " << end->signal << "\n" << output;
    EXPECT_EQ(count(output, "Leaked handle"), 0u) << c.what << "\n" << output;
    EXPECT_EQ(count(output, kKeyringLine), c.keyring_lines) << c.what << "\n" << output;
    if (!c.cause.empty()) {
      EXPECT_NE(output.find(c.cause), std::string::npos) << c.what << "\n" << output;
    }
    EXPECT_EQ(processes_marked(mark), std::vector<std::string> {}) << c.what;
    EXPECT_FALSE(std::filesystem::exists(home / ".dbus")) << c.what;
    if (c.bus == Bus::Absent) {
      EXPECT_FALSE(std::filesystem::exists(home / ".local" / "share" / "keyrings")) << c.what;
    }
  }
}

}  // namespace program_edges_test
