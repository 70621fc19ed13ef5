#pragma once
// The global handlers of the application-wide actions, written against the
// few services of the UI framework and platform they use (ActionHost), so
// that the framework's adapter stays a thin forwarding layer. Every handler
// acts only in the bubble phase and never returns an error to the
// dispatcher: a missing active window is a silent no-op, a window that went
// away meanwhile is logged as "window is released".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/window/input_event.h"
#include "loom/window/prompt.h"
#include "loom/window/window_id.h"
#include "xapp/app_release.h"
#include "xstd/result.h"

namespace xapp {

using loom::window::DispatchPhase;
using loom::window::PromptLevel;

struct Prompt {
  PromptLevel level { PromptLevel::Info };
  std::string message;
  std::optional<std::string> detail;
  // "ok" and "cancel" name the standard buttons; other labels are custom.
  std::vector<std::string> answers;
};

class ActionHost {
 public:
  using WindowId = loom::window::AnyWindowHandle;
  virtual ~ActionHost() = default;

  // The AppRelease global (stops the program when it is missing).
  virtual const AppRelease& release() = 0;
  // Asks the platform to quit.
  virtual void quit() = 0;
  virtual std::optional<WindowId> active_window() = 0;
  // Shows the prompt on that window without waiting for the answer; fails
  // with "window is released" when the window is gone.
  virtual xstd::Result<void> show_prompt(WindowId window, Prompt prompt) = 0;
  // Marks the window for removal; fails with "window is released" when gone.
  virtual xstd::Result<void> remove_window(WindowId window) = 0;
};

void handle_quit(ActionHost& host, DispatchPhase phase);
void handle_about(ActionHost& host, DispatchPhase phase);
void handle_close_window(ActionHost& host, DispatchPhase phase);

// The About prompt of a release: informational, its name, channel and
// version, the description as detail, and one custom "OK" button.
Prompt about_prompt(const AppRelease& release);

}  // namespace xapp
