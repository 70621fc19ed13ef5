#pragma once
// ConversationSection: the frame of the open conversation (content tab 2):
// at least 32 rem wide, the threads in a column over the whole section but
// the input band at its bottom (rows x 26 + 130 px) in the horizontal
// layout, to the bottom in the vertical one (the input is then the threads'
// last pane); a striped notice heads the column while the conversation is
// temporary.
//
//   AIChatContent: ConversationSection(text_area_renderer, window_state, app_state).into_element()

#include <optional>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_section {

inline constexpr std::string_view kTemporaryNotice = "Temporary conversation will not be saved.";
// The style system's standard slash-pattern parameter (the bits 0x4cff0000).
inline constexpr float kNoticePattern = 133693440.0f;

class ConversationSection : public headless::components::Component<ConversationSection> {
 public:
  ConversationSection(loom::app::Entity<headless::components::text_input::TextInputRenderer> text_area,
                      loom::app::Entity<AIChatWindowState> window_state,
                      loom::app::Entity<app::app_state::AppState> app_state)
      : m_text_area(std::move(text_area)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_section::ConversationSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::app::Entity<headless::components::text_input::TextInputRenderer> m_text_area;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_section
