#include "windows/ai_chat_window/xcomponents/messages_section/message_rich_text.h"

#include "radicle/components/rich_text/rich_text.h"
#include "shadow-ui/components/rich_text/rich_text.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section {

loom::element::AnyElement message_rich_text(xstd::SharedString markdown, loom::app::App& app) {
  const auto id = loom::element::ElementId::name("RichText");
  if (app.global<theme::Theme>().is_shadow_ui())
    return shadow_ui::components::rich_text::RichText::make(id, std::move(markdown)).into_element();
  return radicle::components::rich_text::RichText(id, std::move(markdown)).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section
