#pragma once
// The rich text of a message row: its markdown shown by the kit in use, as
// the element "RichText" under the row's id. The row hands over the text it
// has this frame; the element converts again only when the text changed,
// and then only from where it changed, so a streamed reply costs per frame
// what its new end costs (no markup is made per streamed event).
//
//   column.child(message_rich_text(markdown, app));

#include "loom/app/app.h"
#include "loom/element/any_element.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section {

loom::element::AnyElement message_rich_text(xstd::SharedString markdown, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section
