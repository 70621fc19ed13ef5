#pragma once
// The Regenerate button of an assistant message's action row: its tooltip.
// Each call makes a new tooltip entity holding "Regenerate message"; the
// framework asks for one whenever it shows the button's tooltip.
//
//   button.tooltip([](Window& w, App& app) { return std::pair(regenerate_message_tooltip(w, app).builder(), false); });

#include "loom/app/app.h"
#include "loom/components/any_view.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

loom::components::AnyView regenerate_message_tooltip(loom::window::Window& window, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
