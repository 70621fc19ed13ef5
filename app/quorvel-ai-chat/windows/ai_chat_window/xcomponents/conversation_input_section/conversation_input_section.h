#pragma once
// ConversationInputSection: the open conversation's input band in the
// horizontal layout, at the bottom of the conversation view: rows x 26 +
// 130 px high, in the page's background, holding the input card
// (InputSection): the top actions, the message text area and the bottom
// row with the thread controls, the token figure and the send button.
// When the section first shows, the band slides in 0.75 s from the middle
// of the view, where the new-conversation card stood, to the bottom, and
// its card widens from 32 to 48 rem; afterwards the band follows the row
// count and the window's height at once.
//
//   overlay.child(ConversationInputSection(text_area, window_state, app_state).into_element());
//
// "enter" in the text area runs "conversation_input::Send" in the key
// context "ConversationInput"; send() is also the send button's.

#include <optional>
#include <string_view>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section {

using TextArea = loom::app::Entity<headless::components::text_input::TextInputRenderer>;

inline constexpr std::string_view kConversationInputContext = "ConversationInput";
inline constexpr float kEntranceSeconds = 0.75f;
inline constexpr std::string_view kNoConversationToast = "Unable to find conversation";

// The sine ease-in-out of the entrance: sin(t·π − π/2) / 2 + 1/2.
float entrance_easing(float t);

class ConversationInputSection : public headless::components::Component<ConversationInputSection> {
 public:
  ConversationInputSection(TextArea text_area, loom::app::Entity<AIChatWindowState> window_state,
                           loom::app::Entity<app::app_state::AppState> app_state)
      : m_text_area(std::move(text_area)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name(
        "quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::ConversationInputSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  TextArea m_text_area;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

// The card of the band: its height is the band's.
class InputSection : public headless::components::Component<InputSection> {
 public:
  InputSection(TextArea text_area, loom::app::Entity<AIChatWindowState> window_state,
               loom::app::Entity<app::app_state::AppState> app_state)
      : m_text_area(std::move(text_area)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name(
        "quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::InputSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  TextArea m_text_area;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

// The send of both bars of the open conversation. Refuses, with nothing
// changed, an empty message ("Please enter a message"), no open
// conversation ("Unable to find conversation") and a conversation whose
// threads have no offered model ("Please select a model", so that what
// was typed is not lost); otherwise empties the text area, the row count,
// the pending text, attachments and web-search switch, and hands the
// message to every thread with the conversation's own web-search flag.
void send(const TextArea& text_area, const loom::app::Entity<AIChatWindowState>& window_state,
          const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

// The "conversation_input::Send" listener both bars put on their root.
void on_send_action(loom::components::Div& root, const TextArea& text_area, const loom::app::Entity<AIChatWindowState>& window_state,
                    const loom::app::Entity<app::app_state::AppState>& app_state);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section
