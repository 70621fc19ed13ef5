/*
 * Builds the icon buttons of the input bars from the state as it stands when they are drawn. A
 * toggle reads its flag, takes its look from it, and adds a click listener that holds the window
 * state by value. The listeners change shared entities, not the button, so a new look appears when
 * the bar is built again. Toggles of an open conversation go through the model's update functions
 * with the conversation's id, while those of the new-conversation screen change the pending entity
 * directly.
 */
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"

#include "headless/components/tooltip/tooltip.h"
#include "models/conversation/update_conversation_flags.h"
#include "quorvel-ui/components/button/input_bar_button.h"
#include "quorvel-ui/components/send_button/send_button.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using quorvel_ui::components::button::Button;
using tabler_icons::TablerIcon;
using models::conversation::TransientConversation;

// The header's default for `where` is evaluated at the call, so two callers hand Button::make two
// different places. Name and tooltip are copied into strings, so the caller's text need not
// outlive the call.
Button input_icon_button(std::string_view name, std::string_view tooltip, std::source_location where) {
  Button b = quorvel_ui::components::button::input_bar_button(Button::make(where));
  b.inner().bounds_name = std::string(name);
  b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString(std::string(tooltip)));
  return b;
}

loom::element::AnyElement layout_toggle_button(const Entity<AIChatWindowState>& window_state, App& app) {
  // Any value but 0 counts as vertical, here and in the click below, where a 2 would go to 0 just
  // as a 1 does.
  const bool vertical = window_state.read(app).conversation_section_layout_entity.read(app).value != 0;
  Button b = input_icon_button("layout_toggle_button", vertical ? kSwitchToHorizontalLayout : kSwitchToVerticalLayout);
  b.inner().click_listeners.push_back([window_state](const loom::components::ClickEvent&, Window&, App& a) {
    // The layout is looked up at the click, so two clicks before the next drawing go 0, 1, 0 and
    // cancel out.
    auto layout = window_state.read(a).conversation_section_layout_entity;
    layout.update(a, [](ConversationSectionLayout& l, auto& cx) {
      l.value = l.value == 0 ? 1 : 0;
      cx.notify();
    });
  });
  // The icon comes last because this chain gives the button away; listeners and other settings
  // must be in place before it.
  return std::move(b).icon(vertical ? TablerIcon::LayoutBottombar : TablerIcon::LayoutSidebarRight).into_element();
}

loom::element::AnyElement temporary_toggle_button(const Entity<AIChatWindowState>& window_state, App& app) {
  const auto& conversation = window_state.read(app).conversation_entity.read(app);
  const bool shown = conversation.is_temporary;
  // Id and flag are copied out, since the listener runs after the reference to the conversation is
  // gone.
  const std::int64_t id = conversation.id;
  Button b = input_icon_button("temporary_toggle_button", shown ? kSwitchToPermanent : kSwitchToTemporary);
  b.inner().click_listeners.push_back([window_state, id, shown](const loom::components::ClickEvent&, Window&, App& a) {
    // The click asks for the opposite of what was drawn: with false on screen it writes true, and
    // a second click before the next drawing writes true again instead of undoing the first. The
    // held id keeps the change on the conversation that was shown, even if another has been opened
    // since.
    models::conversation::update_conversation_is_temporary(a, window_state, id, !shown);
  });
  return std::move(b).icon(shown ? TablerIcon::GhostFilled : TablerIcon::Ghost).into_element();
}

loom::element::AnyElement web_search_button(const Entity<AIChatWindowState>& window_state, App& app) {
  const auto& conversation = window_state.read(app).conversation_entity.read(app);
  const bool shown = conversation.is_web_search_enabled;
  const std::int64_t id = conversation.id;
  Button b = input_icon_button("web_search_button", kWebSearch);
  // Icon and tooltip are the same in both states, so the selected look is what tells the user that
  // the search is on.
  b.button.selected = shown;
  b.inner().click_listeners.push_back([window_state, id, shown](const loom::components::ClickEvent&, Window&, App& a) {
    models::conversation::update_conversation_is_web_search_enabled(a, window_state, id, !shown);
  });
  return std::move(b).icon(TablerIcon::WorldSearch).into_element();
}

namespace {

// NOTE: told, so that the screen draws the switch's new look at once.
void flip_pending(const Entity<AIChatWindowState>& window_state, bool TransientConversation::*flag, App& app) {
  // The pointer to member lets both switches share this code. The value negated is the one held at
  // the click, not the one drawn, so two quick clicks restore the flag.
  window_state.read(app).transient_conversation_entity.update(app, [flag](TransientConversation& t, auto& cx) {
    t.*flag = !(t.*flag);
    cx.notify();
  });
}

}  // namespace

loom::element::AnyElement transient_temporary_toggle_button(const Entity<AIChatWindowState>& window_state, App& app) {
  const bool on = window_state.read(app).transient_conversation_entity.read(app).is_temporary;
  Button b = input_icon_button("temporary_toggle_button", on ? kSwitchToPermanent : kSwitchToTemporary);
  // The listener keeps the window state rather than the pending entity, so the click reaches the
  // pending conversation that the state holds at that moment.
  b.inner().click_listeners.push_back([window_state](const loom::components::ClickEvent&, Window&, App& a) {
    flip_pending(window_state, &TransientConversation::is_temporary, a);
  });
  return std::move(b).icon(on ? TablerIcon::GhostFilled : TablerIcon::Ghost).into_element();
}

loom::element::AnyElement transient_web_search_button(const Entity<AIChatWindowState>& window_state, App& app) {
  const bool on = window_state.read(app).transient_conversation_entity.read(app).is_web_search_enabled;
  Button b = input_icon_button("web_search_button", kWebSearch);
  b.button.selected = on;
  b.inner().click_listeners.push_back([window_state](const loom::components::ClickEvent&, Window&, App& a) {
    flip_pending(window_state, &TransientConversation::is_web_search_enabled, a);
  });
  return std::move(b).icon(TablerIcon::WorldSearch).into_element();
}

// `on_send` must hold a callable, as calling an empty std::function throws. The listener checks
// nothing before the call, so deciding whether there is something to send belongs to `on_send`.
// The row is moved in and handed back, and the caller must go on with the returned one.
loom::components::Div send_button(loom::components::Div row, std::function<void(Window&, App&)> on_send, Window& window,
                                  App& app) {
  Button b = Button::make();
  b.inner().bounds_name = "send_button";
  b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString::from_static(kSend));
  (void)std::move(b).set_value_with_flags(kInputTabIndex);
  b.inner().click_listeners.push_back(
      [on_send = std::move(on_send)](const loom::components::ClickEvent&, Window& w, App& a) { on_send(w, a); });
  return quorvel_ui::components::send_button::send_button_element(std::move(row), std::move(b), window, app);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input
