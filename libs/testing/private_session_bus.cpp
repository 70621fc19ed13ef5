/*
 * Runs a dbus-daemon from a configuration written under the given folder and, on request, a
 * gnome-keyring-daemon that talks to it. The constructor sets m_ok only once the bus socket is
 * there, and start_keyring refuses to run without it. Both starts poll until a deadline and give
 * up early when the child has ended. Teardown goes the other way round, keyring first and bus
 * last.
 */
#include "testing/private_session_bus.h"

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace testing_support {

namespace {
constexpr auto kStartGuard = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(50);
}  // namespace

PrivateSessionBus::PrivateSessionBus(const std::filesystem::path& dir) : m_dir(dir) {
  std::filesystem::create_directories(m_dir / "services");
  const auto socket = m_dir / "bus";
  m_address = "unix:path=" + socket.string();
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // the daemon is started to read it.
  std::ofstream(m_dir / "bus.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n  <listen>"
      << m_address << "</listen>\n  <servicedir>" << (m_dir / "services").string()
      << "</servicedir>\n  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
  // With --nofork the spawned process is the daemon itself, so running() and signal() concern the
  // bus and not a launcher that has already left.
  m_daemon = std::make_unique<SpawnedProcess>(
      std::vector<std::string> {"/usr/bin/dbus-daemon", "--config-file=" + (m_dir / "bus.conf").string(), "--nofork",
                                "--nopidfile"},
      environment_without({"DBUS_SESSION_BUS_ADDRESS"}), m_dir / "bus.log");
  if (!m_daemon->started()) return;
  const auto until = std::chrono::steady_clock::now() + kStartGuard;
  struct stat info {};
  while (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
    if (!m_daemon->running() || std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(kPoll);
  }
  m_ok = true;
}

PrivateSessionBus::~PrivateSessionBus() {
  // The keyring first, woken if stopped, then the bus it is on.
  if (m_keyring) {
    // SIGTERM stays pending on a stopped process, so without SIGCONT a keyring halted by the test
    // would use up the whole wait below.
    m_keyring->signal(SIGCONT);
    m_keyring->signal(SIGTERM);
    (void)m_keyring->wait(std::chrono::seconds(5));
  }
  m_keyring.reset();
  if (m_daemon) {
    m_daemon->signal(SIGTERM);
    (void)m_daemon->wait(std::chrono::seconds(5));
  }
}

bool PrivateSessionBus::has_owner(std::string_view name) const {
  SpawnedProcess query({"/usr/bin/dbus-send", "--bus=" + m_address, "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + std::string(name)},
                       environment_without({}), m_dir / "query.log");
  auto end = query.wait(std::chrono::seconds(10));
  // False also covers a query that timed out or failed, not just a name without an owner.
  return end && end->exit_code == 0 && query.output().find("boolean true") != std::string::npos;
}

bool PrivateSessionBus::start_keyring() {
  if (!m_ok) return false;
  const auto home = m_dir / "keyring-home";
  const auto runtime = m_dir / "keyring-run";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  // Sets the mode to exactly 0700, since the umask may have left group or other bits on the new
  // folder.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  // An unlocked login collection, made without any prompt.
  m_keyring = std::make_unique<SpawnedProcess>(
      std::vector<std::string> {"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
      std::vector<std::string> {"PATH=/usr/bin:/bin", "HOME=" + home.string(),
                                "XDG_DATA_HOME=" + (home / ".local" / "share").string(),
                                "XDG_RUNTIME_DIR=" + runtime.string(), "DBUS_SESSION_BUS_ADDRESS=" + m_address},
      m_dir / "keyring.log", std::string("pw"));
  if (!m_keyring->started()) return false;
  const auto until = std::chrono::steady_clock::now() + kStartGuard;
  // A running keyring may not be on the bus yet; owning the name is what lets clients reach it.
  while (!has_owner("org.freedesktop.secrets")) {
    if (!m_keyring->running() || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

}  // namespace testing_support
