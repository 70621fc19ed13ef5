#pragma once
// The rich text of a message row: its markdown shown by the kit in use, as
// the element "RichText" under the row's id, drawn from the row's own
// renderer. The renderer (element state "rich_text_renderer_entity" of the
// row) and the row's observation of its message ("message_subscription")
// are made the first time the row is drawn; from then on every change of
// the message writes its markdown into the renderer (sync_message_rich_text),
// which converts it once, from where it changed. The renderer keeps the
// converted text and the selection, so a kit switch keeps both.
//
//   auto renderer = message_renderer(view_id, message_entity, kUserMessageTarget, window, app);
//   if (auto markdown = message_markdown(message)) column.child(message_rich_text(*markdown, renderer));

#include <optional>
#include <string_view>

#include "headless/components/rich_text/rich_text/xrenderer.h"
#include "loom/app/app.h"
#include "loom/element/any_element.h"
#include "models/message/message.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section {

using MessageRenderer = headless::components::rich_text::rich_text::RichTextRenderer;

// The markdown of the message's content; none without content.
std::optional<xstd::SharedString> message_markdown(const models::message::Message& message);

// The row's renderer, with the row's observation of `message` in place;
// `target` is the row view's log target.
loom::app::Entity<MessageRenderer> message_renderer(const loom::element::ElementId& view_id,
                                                    const loom::app::Entity<models::message::Message>& message,
                                                    std::string_view target, loom::window::Window& window,
                                                    loom::app::App& app);

// The observer: the message's markdown into the renderer, when it has one.
void sync_message_rich_text(const loom::app::Entity<models::message::Message>& message,
                            const loom::app::WeakEntity<MessageRenderer>& renderer, std::string_view target,
                            loom::app::App& app);

loom::element::AnyElement message_rich_text(xstd::SharedString markdown, loom::app::Entity<MessageRenderer> renderer);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section
