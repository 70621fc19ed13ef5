#pragma once
// WelcomeSection: the first screen of the chat window (content tab 0): the
// welcome title, whose underline rises from 20 px below the text to under
// it in 0.3 s when the section first shows, over two groups: "Getting
// Started" with the links "Start Conversation" (the new-conversation
// screen) and "Open Settings", and "Resources", the product's web pages as
// rich text.
//
//   AIChatContent: WelcomeSection(window_state, app_state).into_element()

#include <optional>
#include <string_view>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::welcome_section {

inline constexpr std::string_view kTitle = "Welcome to Quorvel AI Chat";
inline constexpr std::string_view kMotionKey = "welcome_text_motion_value";
inline constexpr float kTitleRise = 20.0f;
inline constexpr float kTitleRiseSeconds = 0.3f;
// Each link a paragraph of its own.
inline constexpr std::string_view kResources =
    "[Visit Website](https://quorvel.ai)\n\n[View Blog](https://quorvel.ai/blog)\n\n[View Docs](https://quorvel.ai/docs)\n";

class WelcomeSection : public headless::components::Component<WelcomeSection> {
 public:
  WelcomeSection(loom::app::Entity<AIChatWindowState> window_state, loom::app::Entity<app::app_state::AppState> app_state)
      : m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ai_chat::windows::ai_chat_window::xcomponents::welcome_section::WelcomeSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

// "Start Conversation": the new-conversation screen; no conversation is made.
void start_conversation(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);
// "Open Settings".
void open_settings(const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::welcome_section
