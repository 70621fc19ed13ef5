#pragma once
// VerticalConversationInputSection: the open conversation's input in the
// vertical layout, the last pane of the threads' resizer: the controls at
// the top (the top actions, then the thread controls, the quick prompts
// and web search), below them the message text area filling the column,
// and the send button in its bottom-right corner. Same text area, same
// send and same "enter" as the band; no entrance, no token figure.
//
//   panel.child(VerticalConversationInputSection(text_area, window_state, app_state).into_element());

#include <optional>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::vertical_conversation_input_section {

using TextArea = loom::app::Entity<headless::components::text_input::TextInputRenderer>;

class VerticalConversationInputSection : public headless::components::Component<VerticalConversationInputSection> {
 public:
  VerticalConversationInputSection(TextArea text_area, loom::app::Entity<AIChatWindowState> window_state,
                                   loom::app::Entity<app::app_state::AppState> app_state)
      : m_text_area(std::move(text_area)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ai_chat::windows::ai_chat_window::xcomponents::vertical_conversation_input_section::"
                                          "VerticalConversationInputSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  TextArea m_text_area;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::vertical_conversation_input_section
