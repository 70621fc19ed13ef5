/*
 * Carries out the three application-wide actions through an ActionHost. Each handler drops all
 * phases but bubble, logs its name and calls the host; window actions first ask for the active
 * window.
 */
#include "xapp/xaction.h"

#include "xlog/xlog.h"

namespace xapp {
namespace {

constexpr const char* kTarget = "xapp::xaction";

// The handlers return void, so a failure ends here as an error record.
void log_failure(const xstd::Result<void>& result) {
  if (!result) XLOG_ERROR(kTarget, "{}", result.error().debug());
}

}  // namespace

Prompt about_prompt(const AppRelease& release) {
  Prompt prompt;
  prompt.level = PromptLevel::Info;
  prompt.message = about_message(release);
  prompt.detail = std::string(release.description.view());
  // Compared with "ok" case-sensitively, "OK" is a custom button.
  prompt.answers = {"OK"};
  return prompt;
}

void handle_quit(ActionHost& host, DispatchPhase phase) {
  if (phase != DispatchPhase::Bubble) return;
  XLOG_DEBUG(kTarget, "quit");
  host.quit();
}

void handle_about(ActionHost& host, DispatchPhase phase) {
  if (phase != DispatchPhase::Bubble) return;
  XLOG_DEBUG(kTarget, "about");
  // Built before the window check, so the release global is needed even when no window is active.
  Prompt prompt = about_prompt(host.release());
  auto window = host.active_window();
  if (!window) return;
  log_failure(host.show_prompt(*window, std::move(prompt)));
}

void handle_close_window(ActionHost& host, DispatchPhase phase) {
  if (phase != DispatchPhase::Bubble) return;
  XLOG_DEBUG(kTarget, "close window");
  auto window = host.active_window();
  // With no active window there is nothing to close, and no error is logged.
  if (!window) return;
  log_failure(host.remove_window(*window));
}

}  // namespace xapp
