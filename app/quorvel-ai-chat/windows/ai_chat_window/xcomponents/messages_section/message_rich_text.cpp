#include "windows/ai_chat_window/xcomponents/messages_section/message_rich_text.h"

#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section {

loom::element::AnyElement message_rich_text(xstd::SharedString markdown, loom::app::App&) {
  return quorvel_ui::components::rich_text::rich_text::RichText::from_text("RichText", std::move(markdown)).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section
