/*
 * Ties a message to the renderer that holds its rich text. message_renderer finds or makes the
 * renderer in the row's element state and sets up an observation of the message beside it. When
 * the message notifies, sync_message_rich_text reads its markdown and passes it to the renderer,
 * while message_rich_text wraps markdown and renderer in an element to draw.
 */
#include "windows/ai_chat_window/xcomponents/messages_section/message_rich_text.h"

#include <memory>

#include "headless/components/element_state_entity.h"
#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"
#include "windows/ai_chat_window/xhelper/content/content_md.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section {

using loom::app::App;
using loom::app::Entity;
using models::message::Message;

std::optional<xstd::SharedString> message_markdown(const Message& message) {
  if (!message.content) return std::nullopt;
  return xhelper::content::content_md(message.role, *message.content);
}

Entity<MessageRenderer> message_renderer(const loom::element::ElementId& view_id, const Entity<Message>& message,
                                         std::string_view target, loom::window::Window& window, App& app) {
  // The state is found by view_id and name, so a row must keep the same id from frame to frame,
  // and two rows must not share one.
  Entity<MessageRenderer> renderer = headless::components::named_element_state_entity<MessageRenderer>(
      view_id, "rich_text_renderer_entity", window, app, [] { return MessageRenderer {}; });
  // This push is paired with the pop below; a return between them would leave the id stack wrong
  // for whatever is drawn next.
  const auto gid = window.push_element_id(loom::element::ElementId::named_child(view_id, "message_subscription"));
  window.with_element_state<std::shared_ptr<loom::app::Subscription>>(
      gid, [&](std::optional<std::shared_ptr<loom::app::Subscription>> kept, loom::window::Window&) {
        if (!kept) {
          // The observer holds the renderer weakly, so it does not keep it alive after the row's
          // state is gone. target is a view: its characters must outlive the subscription, as
          // string constants do.
          kept = std::make_shared<loom::app::Subscription>(app.observe(
              message, [weak = renderer.downgrade(), target](Entity<Message> observed, App& a) {
                sync_message_rich_text(observed, weak, target, a);
              }));
        }
        // Handing the subscription back stores it for the next frame, so later draws find it and
        // do not observe again.
        return std::pair(std::monostate {}, std::move(*kept));
      });
  window.pop_element_id();
  return renderer;
}

void sync_message_rich_text(const Entity<Message>& message, const loom::app::WeakEntity<MessageRenderer>& renderer,
                            std::string_view target, App& app) {
  const std::optional<xstd::SharedString> markdown = message_markdown(message.read(app));
  if (xlog::enabled(xlog::Level::Debug)) XLOG_DEBUG(target, "markdown={}", xjson::to_debug(markdown));
  // A message without content leaves the renderer's last text in place; it is not cleared.
  if (!markdown) return;
  auto strong = renderer.upgrade();
  if (!strong) return;
  strong->update(app, [&](MessageRenderer& r, loom::app::Context<MessageRenderer>& cx) {
    // Notifies only when set_text returns true, which spares a redraw otherwise.
    if (r.set_text(*markdown)) cx.notify();
  });
}

loom::element::AnyElement message_rich_text(xstd::SharedString markdown, Entity<MessageRenderer> renderer) {
  return quorvel_ui::components::rich_text::rich_text::RichText::from_text("RichText", std::move(markdown))
      .renderer(std::move(renderer))
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section
