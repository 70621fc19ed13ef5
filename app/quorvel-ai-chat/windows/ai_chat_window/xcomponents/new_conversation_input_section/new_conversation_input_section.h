#pragma once
// NewConversationInputSection: the new-conversation screen's input card,
// rows x 26 + 130 px high and at most 32 rem wide, its top at (H − 48 −
// card) / 2 for a viewport H high, where the conversation view's band
// starts its entrance. "enter" in the message box runs
// "new_conversation_input::Send" in the key context "NewConversationInput",
// which starts the conversation, as the Send button does.
//
//   overlay.child(NewConversationInputSection(text_area, window_state, app_state).into_element());

#include <optional>
#include <string_view>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_input_section {

using TextArea = loom::app::Entity<headless::components::text_input::TextInputRenderer>;

inline constexpr std::string_view kNewConversationInputContext = "NewConversationInput";
inline constexpr std::string_view kModelSelectTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_input_section::xcomponents::actions_section::"
    "xcomponents::provider_model_select";

class NewConversationInputSection : public headless::components::Component<NewConversationInputSection> {
 public:
  NewConversationInputSection(TextArea text_area, loom::app::Entity<AIChatWindowState> window_state,
                              loom::app::Entity<app::app_state::AppState> app_state)
      : m_text_area(std::move(text_area)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name(
        "quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_input_section::NewConversationInputSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  TextArea m_text_area;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

// The model select of the card: the pending thread's model in the picker's
// trigger; a choice sets the pending thread's provider and model.
loom::element::AnyElement transient_model_select(const loom::app::Entity<AIChatWindowState>& window_state,
                                                 const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

// ---- The pending thread's controls.
// The pending thread's settings drawer button.
std::optional<loom::element::AnyElement> transient_thread_settings_button(const loom::app::Entity<AIChatWindowState>& window_state,
                                                                          const loom::app::Entity<app::app_state::AppState>& app_state,
                                                                          loom::app::App& app);
// The pending thread's reasoning button.
std::optional<loom::element::AnyElement> transient_reasoning_button(const loom::app::Entity<AIChatWindowState>& window_state,
                                                                    const loom::app::Entity<app::app_state::AppState>& app_state,
                                                                    loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::new_conversation_input_section
