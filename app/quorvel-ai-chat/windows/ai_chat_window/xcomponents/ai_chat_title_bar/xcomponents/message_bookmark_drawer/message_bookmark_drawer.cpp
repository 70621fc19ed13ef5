/*
 * Builds the drawer that lists the window's bookmarked messages, each with copy and delete
 * buttons. The popover root gets the trigger and a content builder; the builder makes a drawer
 * entity whose header and body are closures, run with the current app. The body reads the bookmark
 * list from the window state each time it runs, so a deletion reaches the drawer through that
 * shared list and not through state of its own.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/xcomponents/message_bookmark_drawer/message_bookmark_drawer.h"

#include <fmt/format.h>

#include "headless/components/kit_style.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/components/div.h"
#include "loom/text/span.h"
#include "models/message/change_bookmarked_message.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/actions_section.h"
#include "windows/ai_chat_window/xhelper/content/content_md.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::message_bookmark_drawer {

using loom::app::App;
using loom::app::Entity;
using loom::components::ClickEvent;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::style::StyleRefinement;
using loom::window::Window;
using models::message::Message;
using quorvel_ui::components::button::Button;
using quorvel_ui::components::drawer::DrawerContent;
using tabler_icons::TablerIcon;
namespace hp = headless::components::popover;
namespace ks = headless::components::kit_style;
namespace pop = quorvel_ui::components::popover;
namespace tip = headless::components::tooltip;

namespace {

// Common look of the two entry buttons. The default `where` is evaluated at the call, so Copy and
// Delete hand different source locations to Button::make although both are made here. The bounds
// name holds the message id to stay distinct between entries: message 42 gives "bookmark_42_copy"
// and "bookmark_42_delete".
Button entry_button(std::int64_t message_id, const char* action, const char* tooltip,
                    std::source_location where = std::source_location::current()) {
  Button b = Button::make(where);
  b.button.size = quorvel_ui::components::button::ButtonSize::Size2;
  b.button.variant = quorvel_ui::components::button::ButtonVariant::Text;
  b.inner().bounds_name = fmt::format("bookmark_{}_{}", message_id, action);
  b.inner().tooltip = tip::text_tooltip_builder(xstd::SharedString::from_static(tooltip));
  return std::move(b).set_value_with_flags(10);
}

// Builds one entry. Whatever the listeners need is copied out of `message` first, because they run
// after this call, when the reference may no longer hold.
loom::element::AnyElement entry(const Entity<AIChatWindowState>& window_state, const Message& message, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  std::optional<xstd::SharedString> text;
  // Stays empty for a message without content. This one value decides three things: whether Copy
  // is enabled, what it copies, and whether the entry shows a text at all.
  if (message.content) text = xhelper::content::content_md(message.role, *message.content);
  const std::int64_t id = message.id;
  const std::int64_t thread_id = message.thread_id;

  auto copy = entry_button(id, "copy", "Copy");
  copy.button.disabled = !text;
  // The text is captured as it was when the entry was built, so a click copies what this entry was
  // made from, in full and not cut to the visible lines.
  copy.inner().click_listeners.push_back([text](const ClickEvent& e, Window& w, App& a) {
    messages_section::xcomponents::actions_section::actions_section::copy_message(text, e, w, a);
  });
  auto remove = entry_button(id, "delete", "Delete bookmark");
  remove.button.role = theme::ColorRole::Danger;
  // Deletes by thread id and message id, so the listener keeps no hold on the message entity
  // itself. The click stops here and does not reach elements around the button.
  remove.inner().click_listeners.push_back([window_state, thread_id, id](const ClickEvent&, Window& w, App& a) {
    w.stop_propagation();
    models::message::delete_bookmarked_message(a, window_state, thread_id, id);
  });
  auto actions = loom::components::div()
                     .style([&](StyleRefinement& s) {
                       s.display = loom::style::Display::Flex;
                       s.flex_direction = loom::style::FlexDirection::Row;
                       s.gap.width = s.gap.height = DefiniteLength::pixels(theme.space[1]);
                     })
                     .child(std::move(copy).icon(TablerIcon::Copy).into_element())
                     .child(std::move(remove).icon(TablerIcon::Trash).into_element());
  const float radius = theme.space[0];
  // The message id is also the element id, which ties the box to its message and not to its place
  // in the list: when an earlier entry is deleted, the later ones keep their identity.
  auto box = loom::components::div()
                 .with_id(loom::element::ElementId::integer(static_cast<std::uint64_t>(id)))
                 .style([&](StyleRefinement& s) {
                   s.display = loom::style::Display::Flex;
                   s.flex_direction = loom::style::FlexDirection::Column;
                   s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = DefiniteLength(FixedLength::rems(0.75f));
                   s.gap.width = s.gap.height = DefiniteLength::pixels(theme.space[0]);
                   s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = ks::px_absolute(1);
                   s.border_color = theme::Theme::gray_scale(theme.scales).step(7);
                   ks::set_corner_radii(s, radius);
                   s.overflow.x = s.overflow.y = loom::style::Overflow::Hidden;
                   // The line clamp and the ellipsis are set on the box, and the text span added
                   // below takes them over as inherited text style.
                   s.text.line_clamp = kBookmarkLines;
                   s.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
                 });
  box.interactivity.bounds_name = fmt::format("bookmark_{}", id);
  // Without a text the box holds only the action row, so the bookmark can still be deleted.
  if (text) box.children.push_back(loom::text::span(*text));
  box.children.push_back(std::move(actions).into_element());
  return loom::components::div()
      .style([&](StyleRefinement& s) { s = quorvel_ui::components::form::form_entry_style(std::move(s), false, 2, app); })
      .child(std::move(box).into_element())
      .into_element();
}

// The close button sends a dismiss event to the popover's renderer instead of changing the drawer
// directly. `target` is weak, so the listener does not keep that renderer alive.
loom::element::AnyElement header(const loom::entity::WeakEntity<hp::PopoverContentRenderer>& target, std::uint8_t size, App& app) {
  auto close = Button::make();
  close.button.variant = quorvel_ui::components::button::ButtonVariant::Ghost;
  close.inner().tooltip = tip::close_tooltip();
  close.inner().bounds_name = "bookmarks_close";
  close.inner().click_listeners.push_back([target](const ClickEvent&, Window&, App& a) {
    hp::emit_on_renderer(target, hp::PopoverEvent::dismiss(), a);
  });
  return quorvel_ui::components::drawer::drawer_top_section_style(loom::components::div(), size, app)
      .child(loom::text::span("Bookmarked messages"))
      .child(std::move(close).icon(TablerIcon::X).into_element())
      .into_element();
}

loom::element::AnyElement body(const Entity<AIChatWindowState>& window_state, std::uint8_t size, App& app) {
  auto section = quorvel_ui::components::drawer::drawer_content_section_style(loom::components::div(), size, app);
  // Each entry is read whole: a copy of the list, so that a click's change
  // of it does not disturb the walk.
  const loom::app::EntityList<Message> list = window_state.read(app).bookmarked_message_vec_entity.read(app);
  // One entry per message in list order; an empty list gives an empty section with no placeholder.
  for (const auto& m : list) section.children.push_back(entry(window_state, m.read(app), app));
  return std::move(section).into_element();
}

}  // namespace

// Makes a fresh drawer entity and installs its two sections. The closures outlive this call, so
// they capture by value; only the outer update lambda, which uses `window_state` while the call
// runs, captures by reference.
Entity<DrawerContent> message_bookmark_drawer_content(const Entity<AIChatWindowState>& window_state, App& app) {
  auto drawer = DrawerContent::new_entity(app);
  drawer.update(app, [&](DrawerContent& d, auto&) {
    auto target = d.dismiss_target();
    // Read once and shared by both sections so that their styles match. A later change of the
    // drawer's size does not reach these closures.
    const std::uint8_t size = d.size;
    d.set_header([target, size](Window&, App& a) { return header(target, size, a); });
    d.set_body([window_state, size](Window&, App& a) { return body(window_state, size, a); });
  });
  return drawer;
}

// Only wires the trigger to the builder; no entry is built here. The builder holds a strong handle
// to the window state and returns an engaged optional even when there are no bookmarks.
loom::element::AnyElement message_bookmark_drawer(Button trigger, const Entity<AIChatWindowState>& window_state) {
  auto root = pop::popover_root_new_drawer<DrawerContent>();
  root.trigger = pop::button_root_trigger<DrawerContent>(std::move(trigger));
  root.content_builder = pop::make_content_builder<DrawerContent>([window_state](Window&, App& a) {
    return std::optional(message_bookmark_drawer_content(window_state, a));
  });
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::xcomponents::message_bookmark_drawer
