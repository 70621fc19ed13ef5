/*
 * Runs address and settle_address through a table of environments, with real temporary folders
 * holding a socket, a plain file or nothing. Each round sets both variables, looks the address up,
 * settles it and looks again. SavedVariable restores the process environment at the end, also when
 * an assertion leaves the test early.
 */
#include "xsession-bus/session_bus.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "testing/temp_dir.h"

namespace {

// The two variables as the test found them, put back after each case.
class SavedVariable {
 public:
  // Copies the value, because later setenv calls may invalidate the pointer from getenv.
  explicit SavedVariable(const char* name) : m_name(name) {
    if (const char* value = std::getenv(name)) m_value = value;
  }
  ~SavedVariable() {
    if (m_value) ::setenv(m_name, m_value->c_str(), 1);
    else ::unsetenv(m_name);
  }
  void set(const std::optional<std::string>& value) const {
    if (value) ::setenv(m_name, value->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  // Not copied, so the name must outlive this object; the test passes string literals.
  const char* m_name;
  // No value means the variable was unset, which is kept apart from set but empty.
  std::optional<std::string> m_value;
};

// A listening Unix socket at the path, as a bus daemon leaves it.
int listen_at(const std::filesystem::path& path) {
  // The caller owns the returned descriptor and closes it; -1 reports a failed bind or listen.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  // Cuts a path that is too long instead of writing past the array.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  // bind creates the socket file that address() looks for; no connection is ever accepted.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(SessionBus, TheAddressComesFromTheVariableElseTheRuntimeSocket) {
  SavedVariable bus("DBUS_SESSION_BUS_ADDRESS");
  SavedVariable runtime("XDG_RUNTIME_DIR");
  testing_support::TempDir with_socket;
  const int listener = listen_at(with_socket / "bus");
  ASSERT_GE(listener, 0);
  testing_support::TempDir with_file;
  // Has the right name but the wrong file type, so only the socket check can reject it.
  std::ofstream(with_file / "bus") << "not a socket";
  testing_support::TempDir empty;
  const std::string socket_address = "unix:path=" + (with_socket / "bus").string();

  struct Case {
    const char* what;
    std::optional<std::string> variable;
    std::optional<std::string> runtime_dir;
    std::optional<std::string> address;  // and what settle_address leaves in the variable when set
  };
  // The "disabled:" and empty cases sit beside a live socket, to show that a set variable blocks
  // the fallback.
  const Case cases[] = {
      {"the variable", "unix:path=/run/user/1000/bus", empty.path().string(), "unix:path=/run/user/1000/bus"},
      {"the variable over the socket", "unix:abstract=/tmp/x", with_socket.path().string(), "unix:abstract=/tmp/x"},
      {"the runtime socket", std::nullopt, with_socket.path().string(), socket_address},
      {"a file that is no socket", std::nullopt, with_file.path().string(), std::nullopt},
      {"an empty runtime folder", std::nullopt, empty.path().string(), std::nullopt},
      {"no runtime folder", std::nullopt, std::nullopt, std::nullopt},
      {"disabled", "disabled:", with_socket.path().string(), std::nullopt},
      {"an empty variable", "", with_socket.path().string(), std::nullopt},
  };
  for (const Case& c : cases) {
    // Needed each round, since settle_address overwrote the variable in the one before.
    bus.set(c.variable);
    runtime.set(c.runtime_dir);
    // Comes before settle_address, while the variable still holds the case's own input.
    EXPECT_EQ(xsession_bus::address(), c.address) << c.what;
    EXPECT_EQ(xsession_bus::settle_address(), c.address.has_value()) << c.what;
    const char* settled = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Stops here on null, which std::string below cannot take.
    ASSERT_NE(settled, nullptr) << c.what;
    EXPECT_EQ(std::string(settled), c.address.value_or("disabled:")) << c.what;
    // Settled once, the address stays what it was.
    EXPECT_EQ(xsession_bus::address(), c.address) << c.what;
  }
  ::close(listener);
}

}  // namespace
