#pragma once
// The rows of the open conversation's input bar, shared by the band under
// the threads and the vertical column.
//
// top_actions_section: the layout toggle, the temporary toggle and the
// attachment row. actions_section: for a conversation of one thread its
// model select, settings button and reasoning button, then always the
// quick prompt menu and the web-search toggle.
//
// The functions below are the controls' places in the rows; each answers
// none while it has nothing to show.

#include <optional>

#include "app/app_state/app_state.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "models/thread/thread.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents {

using TextArea = loom::app::Entity<headless::components::text_input::TextInputRenderer>;
// The model select's trigger, on the bars and on the new-conversation card.
inline constexpr const char* kModelSelectBounds = "model_select_trigger";
using Prompts = loom::app::Entity<loom::app::EntityList<models::prompt::Prompt>>;

loom::components::Div top_actions_section(loom::components::Div row, const loom::app::Entity<AIChatWindowState>& window_state,
                                          const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

loom::components::Div actions_section(loom::components::Div row, const TextArea& text_area, const Prompts& prompts,
                                      const loom::app::Entity<AIChatWindowState>& window_state,
                                      const loom::app::Entity<app::app_state::AppState>& app_state, loom::app::App& app);

// ---- The controls' places.
// The model select of the conversation's only thread.
std::optional<loom::element::AnyElement> thread_model_select(const loom::app::Entity<models::thread::Thread>& thread,
                                                             const loom::app::Entity<AIChatWindowState>& window_state,
                                                             const loom::app::Entity<app::app_state::AppState>& app_state,
                                                             loom::app::App& app);
// Its settings drawer's button.
std::optional<loom::element::AnyElement> thread_settings_button(const loom::app::Entity<models::thread::Thread>& thread,
                                                                const loom::app::Entity<AIChatWindowState>& window_state,
                                                                const loom::app::Entity<app::app_state::AppState>& app_state,
                                                                loom::app::App& app);
// Its reasoning button.
std::optional<loom::element::AnyElement> thread_reasoning_button(const loom::app::Entity<models::thread::Thread>& thread,
                                                                 const loom::app::Entity<AIChatWindowState>& window_state,
                                                                 const loom::app::Entity<app::app_state::AppState>& app_state,
                                                                 loom::app::App& app);
// The quick prompt menu, which fills the text area (both screens).
std::optional<loom::element::AnyElement> quick_prompt_menu_element(const TextArea& text_area, const Prompts& prompts,
                                                           const loom::app::Entity<AIChatWindowState>& window_state,
                                                           loom::app::App& app);
// The token figure beside the send button (the band only).
std::optional<loom::element::AnyElement> token_monitor_element(const loom::app::Entity<AIChatWindowState>& window_state,
                                                       const loom::app::Entity<app::app_state::AppState>& app_state,
                                                       loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents
