/*
 * Turns one message into a row of icon buttons, and carries out the copy and stop clicks itself.
 * Most listeners keep only entities and the thread and message ids, so a click acts on whatever
 * those ids name at that moment, not on the message the row was drawn from. Copy and Speak differ:
 * they carry the text taken while the row was built. Edit and Delete act through popovers, whose
 * content callbacks receive the same ids.
 */
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/actions_section.h"

#include <fmt/format.h>

#include "headless/components/tooltip/tooltip.h"
#include "loom/components/div.h"
#include "models/message/change_bookmarked_message.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/delete_message_dialog.h"
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/edit_message_drawer.h"
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/regenerate_message_button.h"
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/speak_message_button.h"
#include "windows/ai_chat_window/xhelper/content/content_md.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "windows/ai_chat_window/xhelper/conversation/regenerate_message.h"
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    actions_section {

using loom::app::App;
using loom::app::Entity;
using loom::components::ClickEvent;
using loom::window::Window;
using models::message::Message;
using models::message::MessageRole;
using quorvel_ui::components::button::Button;
using quorvel_ui::components::dialog::DialogContent;
using quorvel_ui::components::drawer::DrawerContent;
using tabler_icons::TablerIcon;
namespace pop = quorvel_ui::components::popover;
namespace tip = headless::components::tooltip;
namespace x = xcomponents;

namespace {

// A compact icon button of the row; the name of its bounds carries the
// message id, so tests and tools find each row's buttons.
Button action_button(const char* action, std::int64_t message_id, const char* tooltip, bool disabled,
                     std::source_location where = std::source_location::current()) {
  // `where` is a default argument, so it is evaluated at the call and each button of the row
  // passes on its own source position. Calling current() in here would give one position for all
  // of them.
  Button b = Button::make(where);
  b.button.size = quorvel_ui::components::button::ButtonSize::Size2;
  b.button.variant = quorvel_ui::components::button::ButtonVariant::Text;
  b.button.disabled = disabled;
  // For action "copy" on message 42 the name is "message_42_copy"; note that the id comes first
  // here but second in the parameters.
  b.inner().bounds_name = fmt::format("message_{}_{}", message_id, action);
  b.inner().tooltip = tip::text_tooltip_builder(xstd::SharedString::from_static(tooltip));
  // A tab stop, so that each action also works from the keyboard.
  return std::move(b).set_value_with_flags(0);
}

}  // namespace

bool is_generating(const Message& message) { return message.async_status.kind == models::message::AsyncStatus::Kind::Awaiting; }

void copy_message(const std::optional<xstd::SharedString>& markdown, const ClickEvent&, Window& window, App& app) {
  if (markdown) app.platform().write_clipboard(loom::platform::ClipboardItem::text(std::string(markdown->view())));
  window.stop_propagation();
}

void stop_generation(const Entity<AIChatWindowState>& window_state, std::int64_t thread_id, std::int64_t message_id, App& app) {
  // The handle is copied out of the window state first, so nothing below holds a reference into
  // that state while `app` is used to change things.
  auto manager = window_state.read(app).message_task_manager_entity;
  // The qualified call goes to the helper that works on the message entity, not back into this
  // function. It receives the manager too, which is why this branch returns without reaching the
  // removal below.
  if (auto found = xhelper::conversation::find_conversation_message(app, window_state, thread_id, message_id)) {
    xhelper::conversation::stop_generation(app, manager, found->message);
    return;
  }
  // With no message entity to update, the manager's entry is all that is left to drop, and the id
  // alone is enough for that.
  manager.update(app, [&](MessageTaskManager& m, auto&) { m.remove_message(message_id); });
}

loom::element::AnyElement actions_section(const Message& message, const std::optional<xstd::SharedString>& markdown,
                                          const Entity<ai::provider::Provider>&, const Entity<AIChatWindowState>& window_state,
                                          const Entity<app::app_state::AppState>& app_state, App& app) {
  // `state` and `theme` are references that serve only while the row is being built. Listeners run
  // later, so they capture ids and entity handles by value instead.
  const AIChatWindowState& state = window_state.read(app);
  const theme::Theme& theme = app.global<theme::Theme>();
  const std::int64_t id = message.id;
  const std::int64_t thread_id = message.thread_id;
  // Read once, so Speak, Regenerate and Stop all follow the same answer within one row.
  const bool generating = is_generating(message);
  auto row = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.gap.width = s.gap.height = loom::geometry::DefiniteLength::pixels(theme.space[1]);
  });

  // The last argument is `disabled`, and it tests for presence, not length: markdown that is
  // present but empty leaves Copy enabled.
  auto copy = action_button("copy", id, "Copy", !markdown);
  // The markdown is captured by value because the parameter is a reference that may be gone by the
  // time of the click.
  copy.inner().click_listeners.push_back(
      [markdown](const ClickEvent& e, Window& w, App& a) { copy_message(markdown, e, w, a); });
  row.children.push_back(std::move(copy).icon(TablerIcon::Copy).into_element());

  // An unset flag counts as not pinned. The value only picks the icon below; the click passes ids
  // alone, so it does not depend on how the row was drawn.
  const bool pinned = message.is_pinned.value_or(false);
  auto bookmark = action_button("bookmark", id, "Bookmark", false);
  bookmark.inner().click_listeners.push_back([window_state, thread_id, id](const ClickEvent&, Window& w, App& a) {
    w.stop_propagation();
    models::message::change_bookmarked_message(a, window_state, thread_id, id);
  });
  row.children.push_back(std::move(bookmark).icon(pinned ? TablerIcon::BookmarkFilled : TablerIcon::Bookmark).into_element());

  // Edit gets no click listener here: the button is handed over as the popover's trigger. The
  // message's content is read when the content builder runs, not when the row is built.
  auto edit_root = pop::popover_root_new_drawer<DrawerContent>();
  edit_root.trigger = pop::button_root_trigger<DrawerContent>(action_button("edit", id, "Edit", false).icon(TablerIcon::Edit));
  edit_root.content_builder = pop::make_content_builder<DrawerContent>([window_state, thread_id, id](Window& w, App& a) {
    return std::optional(x::edit_message_drawer_content(window_state, thread_id, id, w, a));
  });
  row.children.push_back(std::move(edit_root).into_element());

  // Read aloud without the file tags, whose paths mean nothing when heard.
  std::optional<xstd::SharedString> speech;
  // `speech` stays unset both for a message without content and for one whose readable text comes
  // out empty, so a single test below covers the two cases.
  if (message.content) {
    xstd::SharedString text = xhelper::content::content_speech_text(*message.content);
    if (!text.view().empty()) speech = std::move(text);
  }
  // This must come before the next statement, which moves `speech` away. A finished message with
  // markdown but no readable text gives false || false || true, so Speak is disabled.
  auto speak = action_button("speak", id, "Speak", generating || !markdown || !speech);
  // The handler factory runs now, during the build, with the app state as it is at this point;
  // what it returns is the listener for a later click.
  speak.inner().click_listeners.push_back(
      x::speak_message_click_handler(app_state.read(app), std::move(speech), state.toaster_entity));
  row.children.push_back(std::move(speak).icon(TablerIcon::Volume).into_element());

  // Other roles skip both buttons, so their row has five buttons where an assistant's has seven.
  if (message.role == MessageRole::Assistant) {
    auto regenerate = action_button("regenerate", id, "Regenerate message", generating);
    // Replaces the plain text tooltip that action_button has just set.
    regenerate.inner().tooltip = [](Window& w, App& a) { return std::pair(x::regenerate_message_tooltip(w, a).builder(), false); };
    // The three entities regeneration needs from the window state, picked here so that the click
    // does not have to go through that state.
    const xhelper::conversation::RegenerationWindow place {state.conversation_entity, state.message_task_manager_entity,
                                                           state.toaster_entity};
    regenerate.inner().click_listeners.push_back([place, app_state, thread_id, id](const ClickEvent&, Window& w, App& a) {
      w.stop_propagation();
      xhelper::conversation::regenerate_message(a, place, app_state, thread_id, id);
    });
    row.children.push_back(std::move(regenerate).icon(TablerIcon::Refresh).into_element());

    // Disabled under the opposite condition to Regenerate, so exactly one of the two is enabled in
    // any row: while generating, Stop is, otherwise Regenerate.
    auto stop = action_button("stop", id, "Stop generation", !generating);
    stop.button.role = theme::ColorRole::Danger;
    stop.inner().click_listeners.push_back([window_state, thread_id, id](const ClickEvent&, Window& w, App& a) {
      w.stop_propagation();
      stop_generation(window_state, thread_id, id, a);
    });
    row.children.push_back(std::move(stop).icon(TablerIcon::PlayerStopFilled).into_element());
  }

  auto remove = action_button("delete", id, "Delete", false);
  remove.button.role = theme::ColorRole::Danger;
  // The trash button only opens the dialog; the deletion waits for the dialog's own confirmation.
  // The role is set before this point because the button is moved into the trigger.
  auto delete_root = pop::popover_root_new_dialog<DialogContent>();
  delete_root.trigger = pop::button_root_trigger<DialogContent>(std::move(remove).icon(TablerIcon::Trash));
  delete_root.content_builder = pop::make_content_builder<DialogContent>([window_state, thread_id, id](Window&, App& a) {
    return std::optional(x::delete_message_dialog_content(window_state, thread_id, id, a));
  });
  row.children.push_back(std::move(delete_root).into_element());
  return std::move(row).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::actions_section
