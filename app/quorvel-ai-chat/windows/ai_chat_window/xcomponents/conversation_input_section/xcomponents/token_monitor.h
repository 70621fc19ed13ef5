#pragma once
// TokenMonitor: beside the send button of the side-by-side input bar, the
// tokens the conversation's first thread has used against its model's
// context size, as "12k/128k". Nothing shows without a thread, for a
// model that is not offered or makes images or videos, or whose context
// size is unknown (0). It keeps no state: every draw sums the thread's
// messages again, so a new count shows at the next frame.
//
//   row.child(TokenMonitor {window_state, app_state}.into_element());

#include <cstdint>
#include <optional>
#include <string>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "loom/components/delegating_element.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::token_monitor {

inline constexpr const char* kTokenMonitorBounds = "token_monitor";

// 999 stays 999; from 1000 on, the thousands and "k" (1999 → "1k").
std::string abbreviate_token_count(std::int64_t n);
// The figure, or none when nothing is shown.
std::optional<std::string> token_monitor_text(const loom::app::Entity<AIChatWindowState>& window_state,
                                              const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

class TokenMonitor : public loom::components::DelegatingElement {
 public:
  TokenMonitor(loom::app::Entity<AIChatWindowState> window_state, loom::app::Entity<app::app_state::AppState> app_state)
      : m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name("TokenMonitor"); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

 private:
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::token_monitor
