/*
 * Finds the session bus address from the environment or a socket on disk, and writes the outcome
 * back so that later lookups agree.
 */
#include "xsession-bus/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>

namespace xsession_bus {

std::optional<std::string> address() {
  if (const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    const std::string_view value(set);
    // A variable that is set decides alone, even when empty: the socket is not tried.
    if (value.empty() || value == kDisabledAddress) return std::nullopt;
    return std::string(value);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return std::nullopt;
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::nullopt;
  return "unix:path=" + socket;
}

bool settle_address() {
  // Holds a copy, so setenv can replace the variable it came from.
  const auto found = address();
  ::setenv("DBUS_SESSION_BUS_ADDRESS", found ? found->c_str() : std::string(kDisabledAddress).c_str(), 1);
  return found.has_value();
}

}  // namespace xsession_bus
