#pragma once
// The application's own key bindings and its menus. "ctrl-n" starts a new
// conversation from any focus; "enter" sends in whichever conversation input
// has focus. The menus hold About, Quit and Close Window; with no menu bar
// on this desktop, Quit and Close Window have their usual keys.

#include <vector>

#include "loom/app/app.h"
#include "loom/menu/menu.h"

namespace quorvel_ai_chat::app::xinit {

// "ctrl-n" with no context; a programming-error stop when it does not parse.
void bind_new_conversation_key(loom::app::App& app);
// "ctrl-q" quits and "ctrl-w" closes the active window, in every window.
void bind_menu_keys(loom::app::App& app);
// The two "enter" bindings, in the contexts "NewConversationInput" and "ConversationInput".
void bind_send_keys(loom::app::App& app);
// "Quorvel AI Chat", "File" and "Window", in that order.
std::vector<loom::menu::Menu> app_menus();

}  // namespace quorvel_ai_chat::app::xinit
