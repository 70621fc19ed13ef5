#pragma once
// The attachment row of both input bars: an add button that opens the
// file dialog (several files, no filter) and checks the choice, then one
// rounded item per attached file, in list order: its name, cut at 8 rem,
// and a remove button for its position.
//
//   row.child(attachment_section(loom::components::div(), window_state, app).into_element());

#include "loom/app/app.h"
#include "loom/components/div.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section {

// `parent` as a full-width row (gap 0.5 rem) of the add button and the items.
loom::components::Div attachment_section(loom::components::Div parent, const loom::app::Entity<AIChatWindowState>& window_state,
                                         loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section
