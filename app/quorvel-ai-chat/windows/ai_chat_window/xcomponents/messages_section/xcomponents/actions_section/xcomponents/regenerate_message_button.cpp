/*
 * Makes the tooltip view of the Regenerate button through the common text tooltip helper, for
 * callers that must supply a view of their own instead of a fixed text.
 */
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/regenerate_message_button.h"

#include "headless/components/tooltip/tooltip.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

loom::components::AnyView regenerate_message_tooltip(loom::window::Window&, loom::app::App& app) {
  return headless::components::tooltip::text_tooltip(xstd::SharedString("Regenerate message"), app);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
