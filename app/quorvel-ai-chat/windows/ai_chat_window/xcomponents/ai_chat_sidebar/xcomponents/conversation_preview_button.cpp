/*
 * Turns a prepared button into a conversation row and gives it a context menu that acts on that
 * conversation. render reads the window state afresh, dresses the button and hands it to a popover
 * root as the trigger, while the root's builder calls conversation_menu for the content. The menu
 * items carry a MenuState copied at draw time, so they do not depend on the row component. Rename
 * and Delete both go through open_after_menu, which waits for the menu's dismissal to complete
 * before it opens their drawer or dialog.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/xcomponents/conversation_preview_button.h"

#include <memory>

#include <fmt/format.h>

#include "headless/components/popover/popover_root.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/text/span.h"
#include "models/conversation/change_conversation_is_pinned.h"
#include "models/conversation/find_conversation_preview.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/popover/row_builders.h"
#include "theme/color_scale.h"
#include "windows/ai_chat_window/xcomponents/xconversation/delete_conversation_dialog_content.h"
#include "windows/ai_chat_window/xcomponents/xconversation/edit_conversation_drawer_content.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xcomponents::conversation_preview_button {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using quorvel_ui::components::dialog::DialogContent;
using quorvel_ui::components::drawer::DrawerContent;
using quorvel_ui::components::menu::MenuContent;
namespace hp = headless::components::popover;
namespace hm = headless::components::menu;
namespace pop = quorvel_ui::components::popover;

namespace {

// Id 0 stands for no open conversation and prints as None, whatever the other fields hold. Doubled
// braces are fmt's escape for a literal one, so id 7 with the name "plan" and no provider starts:
// Some(Conversation { id: 7, name: Some("plan"), provider_id: None.
std::string debug_conversation(const models::conversation::Conversation& c) {
  if (c.id == 0) return "None";
  auto text = [](const std::optional<xstd::SharedString>& s) {
    return s ? fmt::format("Some(\"{}\")", s->view()) : std::string("None");
  };
  return fmt::format("Some(Conversation {{ id: {}, name: {}, provider_id: {}, is_temporary: {}, is_web_search_enabled: {} }})",
                     c.id, text(c.name), text(c.provider_id), c.is_temporary, c.is_web_search_enabled);
}

// Opens a drawer or dialog once the menu it was chosen from has closed, so
// that the menu's hand-back of the focus comes first and the new popover
// keeps the focus (and gives it back to the row when it closes).
template <hp::PopoverContent T>
void open_after_menu(const hp::PopoverContentStateRc& menu, hp::PopoverAnchor anchor, std::string_view name,
                     hp::ContentBuilder<T> builder, Window& w, App& app) {
  // The new popover gets a root of its own, since the menu's root is about to be dismissed. The
  // subscription below captures it and so carries it over to that moment.
  auto renderer = app.new_entity<hp::PopoverRootRenderer>([&](auto&) {
    return hp::PopoverRootRenderer {
        loom::element::GlobalElementId(std::vector {loom::element::ElementId::name(xstd::SharedString::from_static(name))}),
        std::nullopt, anchor};
  });
  // If the menu's renderer is already gone there is no dismissal to wait for, so nothing is
  // opened.
  auto menu_renderer = hp::expect_root_handle(menu).upgrade();
  if (!menu_renderer) return;
  // The subscription is detached and can outlast the first dismissal, so this flag keeps a later
  // DismissCompleted from opening the popover again. It sits behind a shared_ptr because the
  // lambda is not mutable: its captured pointer is const, the bool it points to is not.
  auto done = std::make_shared<bool>(false);
  app.subscribe<hp::PopoverContentRenderer, hp::PopoverEvent>(
         *menu_renderer,
         [done, renderer, builder, window = w.handle()](Entity<hp::PopoverContentRenderer>, const hp::PopoverEvent& event, App& a) {
           // The flag is set before the window is updated, so an event raised while the popover
           // opens already finds it set.
           if (*done || !event.is(hp::PopoverEvent::Kind::DismissCompleted)) return;
           *done = true;
           (void)a.update_window(window, [&](Window& w, App& wa) { hp::popover_open<T>(renderer, builder, std::nullopt, w, wa); });
         })
      .detach();
  // Has to follow the subscription: a dismissal that completed at once would otherwise go unheard
  // and the popover would never open.
  hp::emit_on_renderer(menu, hp::PopoverEvent::dismiss(), app);
}

// The label comes from the flag captured at draw time, while the change itself is given only the
// conversation id. No second popover follows, so the menu's state goes straight to
// change_conversation_is_pinned and not through open_after_menu.
hm::MenuItem star_item(const MenuState& state, const hp::PopoverContentStateRc& menu) {
  return quorvel_ui::components::menu::menu_item(
      state.is_pinned ? xstd::SharedString("Unstar") : xstd::SharedString("Star"), [state, menu](Window&, App& app) {
        models::conversation::change_conversation_is_pinned(menu, state.window_state, state.conversation_id, app);
      });
}

// The click handler and the content builder each hold their own copy of the state, because the
// builder is used only after the menu has closed, when the handler has long returned.
hm::MenuItem rename_item(const MenuState& state, const hp::PopoverContentStateRc& menu) {
  return quorvel_ui::components::menu::menu_item(xstd::SharedString("Rename"), [state, menu](Window& w, App& app) {
    hp::PopoverAnchor anchor;
    anchor.popover_anchor_type = hp::PopoverAnchorType::Drawer;
    open_after_menu<DrawerContent>(menu, anchor, "EditConversationDrawer",
                                   pop::make_content_builder<DrawerContent>([state](Window& w, App& a) {
                                     return xconversation::edit_conversation_drawer_content(nullptr, state.window_state,
                                                                                            state.conversation_id, w, a);
                                   }),
                                   w, app);
  });
}

// Takes the same path as rename_item, with a centred dialog in place of the drawer. The item is
// kept in a local so that its danger colours can be set before it is returned.
hm::MenuItem delete_item(const MenuState& state, const hp::PopoverContentStateRc& menu) {
  auto item = quorvel_ui::components::menu::menu_item(xstd::SharedString("Delete"), [state, menu](Window& w, App& app) {
    hp::PopoverAnchor anchor;
    anchor.popover_anchor_type = hp::PopoverAnchorType::Center;
    open_after_menu<DialogContent>(menu, anchor, "DeleteConversationDialog",
                                   pop::make_content_builder<DialogContent>([state](Window&, App& a) {
                                     XLOG_DEBUG(kTarget, "conversation_id={}", state.conversation_id);
                                     return std::optional(xconversation::delete_conversation_dialog_content(
                                         state.window_state, state.conversation_id, a));
                                   }),
                                   w, app);
  });
  // The row's colour role byte and the role's own scale (Ruby): each kit
  // draws the row in its danger colours from one or the other.
  item.appearance[3] = static_cast<std::uint8_t>(theme::ColorRole::Danger);
  item.color = static_cast<std::uint8_t>(theme::ScaleColor::Ruby);
  return item;
}

// Opens the row's menu at the row's lower left, for the keyboard.
loom::components::KeyDownHandler menu_key_listener(Entity<hp::PopoverRootRenderer> renderer, hp::ContentBuilder<MenuContent> builder) {
  return [renderer = std::move(renderer), builder = std::move(builder)](const loom::window::KeyDownEvent& event,
                                                                        loom::window::DispatchPhase phase, Window& w, App& app) {
    // Acting in the bubble phase lets handlers deeper in the tree see the key first. Keys other
    // than the two return before stop_propagation and so travel on.
    if (phase != loom::window::DispatchPhase::Bubble) return;
    const auto& k = event.keystroke;
    const bool shift_f10 = k.key == "f10" && k.modifiers.shift;
    if (!shift_f10 && k.key != "menu") return;
    // The bounds are fetched at the key press, not when the listener is made, so the menu opens by
    // the row's last recorded place.
    auto record = renderer.update(app, [](hp::PopoverRootRenderer& r, auto&) { return r.placement_rc(); });
    const auto bounds = record->get().component_bounds;
    // A row at (10, 200) that is 32 high gets its menu at (26, 232): 16 in from the left edge and
    // level with the bottom.
    loom::geometry::Point<loom::geometry::Pixels> at {
        loom::geometry::Pixels(bounds.origin.x.value + 16),
        loom::geometry::Pixels(bounds.origin.y.value + bounds.size.height.value)};
    hp::popover_open<MenuContent>(renderer, builder, at, w, app);
    w.stop_propagation();
  };
}

}  // namespace

Entity<MenuContent> conversation_menu(const MenuState& state, App& app) {
  auto menu = MenuContent::new_entity(app);
  // The entity is created first and filled afterwards, because the items' handlers capture the
  // menu's own popover state, which they need in order to dismiss it.
  menu.update(app, [&](MenuContent& m, auto&) {
    const hp::PopoverContentStateRc popover = m.popover;
    // The rows' own minimum: the kit sets the panel's styles anew at every render.
    for (auto item : {star_item(state, popover), rename_item(state, popover), delete_item(state, popover)}) {
      // The loop takes each item by value, as the elements of an initializer list are const; the
      // copy can be changed and then moved into the menu.
      item.base_style.min_size.width = loom::geometry::Length(loom::geometry::FixedLength::rems(8));
      m.push_item(std::move(item));
    }
  });
  return menu;
}

std::optional<loom::element::ElementId> ConversationPreviewButton::id() const {
  return loom::element::ElementId::named_integer("ConversationPreviewRow", static_cast<std::uint64_t>(m_id));
}

// Uses the component up: m_button and m_icon are moved out, so an instance can be rendered once
// only. m_name is copied instead, since both the tooltip and the label need it.
loom::element::AnyElement ConversationPreviewButton::render(Window& window, App& app) {
  const AIChatWindowState& state = m_window_state.read(app);
  bool is_pinned = false;
  bool is_temporary = false;
  // When the conversation is not in the preview list both flags stay false: the row has no mark
  // and its menu offers "Star". Comparing with true also makes an unset flag count as false.
  if (auto found = models::conversation::find_conversation_preview(app, state.conversation_preview_vec_entity, m_id)) {
    is_pinned = found->read(app).is_pinned == true;
    is_temporary = found->read(app).is_temporary == true;
  }
  const auto& open = state.conversation_entity.read(app);
  // The test for 0 keeps a row whose id is 0 from showing as selected while no conversation is
  // open.
  const bool selected = open.id != 0 && open.id == m_id;
  XLOG_DEBUG(kTarget, "conversation_id={}", m_id);
  XLOG_DEBUG(kTarget, "conversation={}", debug_conversation(open));

  auto button = std::move(m_button);
  if (m_name) button.inner().tooltip = headless::components::tooltip::text_tooltip_builder(*m_name);
  button.style_mut().justify_content = loom::style::AlignContent::Start;
  // The row spans the list and its long names are cut, never the list widened.
  button.style_mut().size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  // A flex item does not normally shrink below its content, so the minimum of 0 is needed here,
  // and again on the label, for a long name to be cut. The label's flex_grow takes up the spare
  // width and pushes the mark to the row's far end.
  button.style_mut().min_size.width = loom::geometry::Length(loom::geometry::px(0));
  button.button.selected = selected;
  (void)std::move(button).overflow_hidden();
  button.inner().bounds_name = fmt::format("conversation_row_{}", m_id);
  if (m_icon) (void)std::move(button).child(std::move(*m_icon));
  auto label = loom::components::div()
                   .style([](loom::style::StyleRefinement& s) {
                     s = quorvel_ui::components::form::truncate_style(std::move(s));
                     s.flex_grow = 1;
                     s.min_size.width = loom::geometry::Length(loom::geometry::px(0));
                   })
                   .child(loom::text::span(m_name ? *m_name : xstd::SharedString("Untitled")));
  (void)std::move(button).child(std::move(label).into_element());
  // Temporary wins over pinned, the same precedence by which group_of sorts the list, so a row's
  // mark agrees with its place.
  if (is_temporary) {
    (void)std::move(button).child(quorvel_ui::components::button::icon_element(tabler_icons::TablerIcon::GhostFilled));
  } else if (is_pinned) {
    (void)std::move(button).child(quorvel_ui::components::button::icon_element(tabler_icons::TablerIcon::StarFilled));
  }

  // The pinned flag in this snapshot decides the label of the first menu item, so it has to come
  // after the lookup above.
  MenuState menu_state {m_window_state, m_id, is_pinned};
  auto root = pop::popover_root_new_context_menu<MenuContent>();
  root.content_builder = pop::make_content_builder<MenuContent>(
      [menu_state](Window&, App& a) { return std::optional(conversation_menu(menu_state, a)); });
  // Copies of this closure share one button, and a call moves that button out, so the trigger can
  // be built only once.
  root.trigger = [button = std::make_shared<quorvel_ui::components::button::Button>(std::move(button))](
                     Entity<hp::PopoverRootRenderer> renderer, hp::ContentBuilder<MenuContent> builder) mutable {
    // The keyboard listener takes copies and must be added first, because the next line moves the
    // renderer and the builder away.
    button->inner().key_down_listeners.push_back(menu_key_listener(renderer, builder));
    button->inner().mouse_down_listeners.push_back(hp::popover_open_listener<MenuContent>(std::move(renderer), std::move(builder)));
    return std::move(*button).into_element();
  };
  (void)window;
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::xcomponents::conversation_preview_button
