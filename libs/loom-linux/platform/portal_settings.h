#pragma once
// The desktop portal's colour scheme (org.freedesktop.appearance
// color-scheme: 1 prefers dark, 0 and 2 light) and its change signal,
// watched on a GLib loop thread of its own. Without a portal the
// appearance is light.

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "loom/platform/platform_window.h"

namespace loom_linux::platform {

// The appearance for a portal colour-scheme value.
loom::platform::WindowAppearance appearance_of_color_scheme(std::uint32_t value);

class PortalSettings {
 public:
  // `changed` runs on the watcher's thread with each new appearance.
  explicit PortalSettings(std::function<void(loom::platform::WindowAppearance)> changed);
  ~PortalSettings();
  PortalSettings(const PortalSettings&) = delete;
  PortalSettings& operator=(const PortalSettings&) = delete;

  // Asks the portal (blocking, bounded); light when there is none.
  static loom::platform::WindowAppearance read_appearance();

  struct State;

 private:
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace loom_linux::platform
