#pragma once
// The D-Bus session bus: where it is, and keeping the libraries that use
// it from starting one. libdbus and GLib both run `dbus-launch` when
// DBUS_SESSION_BUS_ADDRESS is unset; the daemon it starts, and the
// services that daemon activates (a keyring), outlive the program and
// leave their folders in the home. `settle_address` runs first in the
// program, before any thread: it names the session's bus when there is one
// and otherwise sets the address "disabled:", which both libraries refuse
// without launching anything.
//
//   xsession_bus::settle_address();               // first thing in main
//   if (!xsession_bus::address()) { ... }         // no bus: say so, call nothing

#include <optional>
#include <string>
#include <string_view>

namespace xsession_bus {

inline constexpr std::string_view kDisabledAddress = "disabled:";
inline constexpr std::string_view kNoBus = "no D-Bus session bus is running";

// DBUS_SESSION_BUS_ADDRESS when it is set (none when it is empty or
// "disabled:"); else "unix:path=" and $XDG_RUNTIME_DIR/bus when that is a
// socket; else none.
std::optional<std::string> address();

// Sets DBUS_SESSION_BUS_ADDRESS to address(), or to "disabled:" when there
// is none; true when there is a bus. It changes the environment: call it
// before any thread starts.
bool settle_address();

}  // namespace xsession_bus
