#pragma once
// The desktop portal's colour scheme (org.freedesktop.appearance
// color-scheme: 1 prefers dark, 0 and 2 light) and its change signal,
// watched on a GLib loop thread of its own. Without a portal the
// appearance is light.
//
// The first read goes out on that thread as the watcher starts, so the bus
// connection and the portal's answer come beside the program's own start;
// the first window waits for it only as long as it is still out, and never
// past the bound.
//
//   PortalSettings portal([](WindowAppearance a) { post_to_main_thread(a); });
//   ... set-up ...
//   auto appearance = portal.initial_appearance();  // dark on a dark desktop

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "loom/platform/platform_window.h"

namespace loom_linux::platform {

// The appearance for a portal colour-scheme value.
loom::platform::WindowAppearance appearance_of_color_scheme(std::uint32_t value);

struct PortalSettingsOptions {
  // How long after the watcher's start the first read is waited for.
  std::chrono::milliseconds read_bound { 1000 };
  // The bus the portal is asked on; empty: the session bus.
  std::string bus_address;
};

class PortalSettings {
 public:
  // `changed` runs on the watcher's thread with each new appearance, and
  // with the first read's when it came after initial_appearance stopped
  // waiting for it.
  explicit PortalSettings(std::function<void(loom::platform::WindowAppearance)> changed,
                          PortalSettingsOptions options = {});
  // Ends a read still out and the watcher.
  ~PortalSettings();
  PortalSettings(const PortalSettings&) = delete;
  PortalSettings& operator=(const PortalSettings&) = delete;

  // The first read's appearance, waited for until the bound after the
  // start; light when there is no portal or it has not answered by then.
  // Asked once, by whoever needs the appearance first.
  loom::platform::WindowAppearance initial_appearance();

  struct State;

 private:
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace loom_linux::platform
