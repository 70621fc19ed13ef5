#pragma once
// Calls back, from a thread of its own, whenever a property of the X
// server's root window changes. setxkbmap loads the new keymap before it
// names its layouts in _XKB_RULES_NAMES, so the keymap notice alone can
// arrive while the names still read the old layout.
//
//   auto watch = RootPropertyWatch::start("_XKB_RULES_NAMES", [] { push_message(...); });

#include <functional>
#include <memory>
#include <string_view>

#include "xstd/result.h"

namespace loom_linux::platform {

class RootPropertyWatch {
 public:
  // On a connection of its own to the display in DISPLAY. `changed` runs on
  // the watch's thread.
  static xstd::Result<std::unique_ptr<RootPropertyWatch>> start(std::string_view property,
                                                                std::function<void()> changed);
  ~RootPropertyWatch();
  RootPropertyWatch(const RootPropertyWatch&) = delete;
  RootPropertyWatch& operator=(const RootPropertyWatch&) = delete;

 private:
  struct State;
  explicit RootPropertyWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

}  // namespace loom_linux::platform
