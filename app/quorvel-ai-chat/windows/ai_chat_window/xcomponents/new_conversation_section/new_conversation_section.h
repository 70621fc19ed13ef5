#pragma once
// NewConversationSection: the screen of a conversation not started yet
// (content tab 1): the heading "What can I help with?" above the input
// card of NewConversationInputSection, which sits midway in the height
// below the title bar. The card holds the temporary toggle and the
// attachments, the message box over the shared text area, and a row of
// the model select, the thread controls, the quick prompts, the web-search
// toggle and Send. What is typed and chosen lives in the window's pending
// conversation and thread until Send starts the conversation.
//
//   AIChatContent: NewConversationSection(text_area, window_state, app_state).into_element()

#include <optional>
#include <string_view>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_section {

using TextArea = loom::app::Entity<headless::components::text_input::TextInputRenderer>;

inline constexpr std::string_view kHeading = "What can I help with?";

class NewConversationSection : public headless::components::Component<NewConversationSection> {
 public:
  NewConversationSection(TextArea text_area, loom::app::Entity<AIChatWindowState> window_state,
                         loom::app::Entity<app::app_state::AppState> app_state)
      : m_text_area(std::move(text_area)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name("NewConversationSection"); }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  TextArea m_text_area;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_section
