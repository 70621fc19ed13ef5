#pragma once
// The input bars' reasoning button: each click moves the thread's effort
// one step around low → medium → high → none; its icon and tooltip show
// the effort, and it is disabled ("Reasoning unsupported") for a model
// that does not reason: none chosen, one not offered, image and video
// models. On an open conversation's bar a click also writes the row; on
// the new-conversation screen it changes the TransientThread only.
//
//   row.child(conversation_reasoning_button(thread, app_state, app));

#include <source_location>
#include <string_view>

#include "ai-icons/ai_icon.h"
#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "models/thread/reasoning_effort.h"
#include "models/thread/thread.h"
#include "models/thread/transient_thread.h"
#include "quorvel-ui/components/button/button.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::reasoning_button {

inline constexpr const char* kReasoningButtonBounds = "reasoning_button";

ai_icons::AiIcon reasoning_icon(bool supported, models::thread::ReasoningEffort effort);
// "Low reasoning effort" … "No reasoning", or "Reasoning unsupported".
std::string_view reasoning_tooltip(bool supported, models::thread::ReasoningEffort effort);

// The caller's button dressed: the bars' icon look, the icon, the tooltip,
// disabled unless the model reasons. The caller adds the click.
quorvel_ui::components::button::Button reasoning_button(quorvel_ui::components::button::Button button,
                                                        const std::optional<xstd::SharedString>& provider_id,
                                                        const std::optional<xstd::SharedString>& model_id,
                                                        models::thread::ReasoningEffort effort,
                                                        const loom::app::Entity<app::app_state::AppState>& app_state,
                                                        loom::app::App& app);

// The clicks: the next effort, written (a saved thread) or kept (the
// new-conversation screen's).
void cycle_thread_reasoning_effort(const loom::app::Entity<models::thread::Thread>& thread, loom::app::App& app,
                                   std::source_location location = std::source_location::current());
void cycle_transient_thread_reasoning_effort(const loom::app::Entity<models::thread::TransientThread>& thread,
                                             loom::app::App& app);

loom::element::AnyElement conversation_reasoning_button(const loom::app::Entity<models::thread::Thread>& thread,
                                                        const loom::app::Entity<app::app_state::AppState>& app_state,
                                                        loom::app::App& app);
loom::element::AnyElement new_conversation_reasoning_button(const loom::app::Entity<models::thread::TransientThread>& thread,
                                                            const loom::app::Entity<app::app_state::AppState>& app_state,
                                                            loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::reasoning_button
