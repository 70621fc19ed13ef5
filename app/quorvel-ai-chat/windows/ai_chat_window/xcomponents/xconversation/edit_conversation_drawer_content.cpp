/*
 * Builds the rename drawer and carries a new name from the field to the database. The drawer and
 * its body share one pending name, held by shared pointer: it is filled from the preview,
 * overwritten by typing and read by Save. Saving shows the name at once and starts the write on
 * the runtime; a detached coroutine then waits for the result and undoes the change on screen if
 * the write failed.
 */
#include "windows/ai_chat_window/xcomponents/xconversation/edit_conversation_drawer_content.h"

#include <memory>

#include "db/conversation/update_conversation_name.h"
#include "db/main_db.h"
#include "loom/app/log_error.h"
#include "loom/text/span.h"
#include "models/conversation/find_conversation_preview.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "windows/xtoaster/xtoaster.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using models::ConversationPreview;
using quorvel_ui::components::drawer::DrawerContent;
namespace hp = headless::components::popover;
namespace form = quorvel_ui::components::form;

namespace {

using PendingName = std::shared_ptr<std::optional<xstd::SharedString>>;

// Looks the conversation up by id in the window's preview list. The result is empty when the list
// has no such preview, and the callers then skip the preview's part of their work.
std::optional<Entity<ConversationPreview>> find_preview(App& app, const Entity<AIChatWindowState>& window_state,
                                                        std::int64_t id) {
  return models::conversation::find_conversation_preview(app, window_state.read(app).conversation_preview_vec_entity, id);
}

// The name into the preview (the list told) and the open conversation.
void put_name(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t id,
              const std::optional<xstd::SharedString>& name) {
  // This is a reference into the app, so the two handles are copied from it before any update
  // runs.
  const AIChatWindowState& state = window_state.read(app);
  auto list = state.conversation_preview_vec_entity;
  auto conversation = state.conversation_entity;
  if (auto preview = find_preview(app, window_state, id)) {
    preview->update(app, [&](ConversationPreview& p, auto&) { p.name = name; });
    // The change was made inside one preview, not in the list that holds it, so the list's
    // observers have to be told separately.
    app.notify(list.entity_id());
  }
  conversation.update(app, [&](models::conversation::Conversation& c, auto&) {
    // The open conversation may be a different one, in which case its name must stay.
    if (c.id == id) c.name = name;
  });
}

// The window state is held weakly while the row is written: the
// application may quit meanwhile.
scheduler::Task<xstd::Result<void>> await_rename(loom::app::AsyncApp app, scheduler::Task<xstd::Result<void>> write,
                                                 loom::app::WeakEntity<AIChatWindowState> weak_state, std::int64_t id,
                                                 std::optional<xstd::SharedString> stored, xstd::SharedString name) {
  // The parameters are taken by value because the coroutine goes on after its caller has returned.
  // The write's result is returned on failure too, so that the detaching helper can log the error.
  auto written = co_await std::move(write);
  if (written.ok()) co_return written;
  (void)app.try_update([&](App& cx) -> xstd::Result<void> {
    // If the window state is gone, this leaves the lambda with an error that is dropped on
    // purpose: there is no name left to put back and nowhere to show a toast.
    const auto window_state = TRY(weak_state.upgrade_or_released());
    // Only while the failed name still shows: a later rename keeps its own.
    auto preview = find_preview(cx, window_state, id);
    // Say "A" is stored and a rename to "B" fails: a preview still showing "B" goes back to "A",
    // but one showing "C" from a later save is left alone. The toast appears in both cases. An
    // absent stored name is put back as absent.
    if (preview && preview->read(cx).name && preview->read(cx).name->view() == name.view()) put_name(cx, window_state, id, stored);
    xtoaster::show_toast(cx, window_state.read(cx).toaster_entity, xstd::SharedString(kUnableToRenameConversation));
    return xstd::ok();
  });
  co_return written;
}

// Can run more than once for one drawer, so the typed text lives in the shared pending name and
// not in anything made here.
loom::element::AnyElement body(const PendingName& pending, const loom::entity::WeakEntity<hp::PopoverContentRenderer>& target,
                               const Entity<AIChatWindowState>& window_state, std::int64_t id, std::uint8_t size, App& app) {
  auto field = quorvel_ui::components::text_field::TextField::make();
  field.field.config.placeholder = xstd::SharedString("Name");
  // Taken from the pending name rather than the preview, so a rebuilt field starts from what was
  // typed last.
  if (*pending) field.field.config.default_value = **pending;
  // Replaces the whole pending name with the field's text. A cleared field therefore leaves an
  // empty string, which still counts as a name for Save, unlike an absent one.
  field.field.config.input_callbacks.push_back([pending](headless::components::text_input::TextInputRenderer& r) {
    *pending = xstd::SharedString(r.text());
  });
  field.inner().bounds_name = "conversation_name_field";
  auto entry = loom::components::div()
                   .style([&](loom::style::StyleRefinement& s) { s = form::form_entry_style(std::move(s), false, size, app); })
                   .child(loom::components::div()
                              .style([&](loom::style::StyleRefinement& s) { s = form::form_field_name_style(std::move(s), app); })
                              .child(loom::text::span("Name"))
                              .into_element())
                   .child(std::move(field).into_element());
  auto save = quorvel_ui::components::button::Button::make();
  save.inner().bounds_name = "conversation_name_save";
  quorvel_ui::components::button::set_tab_stop(save.inner(), 0);
  save.inner().click_listeners.push_back(
      [pending, target, window_state, id](const loom::components::ClickEvent&, Window&, App& a) {
        hp::emit_on_renderer(target, hp::PopoverEvent::dismiss(), a);
        // Still absent when the conversation had no name and nothing was typed: the drawer closes
        // and nothing is written.
        if (!*pending) return;
        save_conversation_name(window_state, id, **pending, a);
      });
  // This call puts Cancel into the actions div; Save is appended afterwards, so it comes second.
  auto actions = quorvel_ui::components::dialog::cancel_button(
      loom::components::div().style(
          [&](loom::style::StyleRefinement& s) { s = form::form_actions_section_style(std::move(s), app); }),
      target);
  actions.children.push_back(std::move(save).child_str("Save").into_element());
  return quorvel_ui::components::drawer::drawer_content_section_style(loom::components::div(), size, app)
      .child(std::move(entry).into_element())
      .child(std::move(actions).into_element())
      .into_element();
}

}  // namespace

void save_conversation_name(const Entity<AIChatWindowState>& window_state, std::int64_t conversation_id,
                            xstd::SharedString typed, App& app, std::source_location location) {
  // A pasted name may carry what would show as boxes or turn the row around.
  xstd::SharedString name(xstd::string_utf::clean_name(typed.view()));
  XLOG_DEBUG(kEditConversationTarget, "conversation_id={}, name={:?}", conversation_id, name.view());
  std::optional<xstd::SharedString> stored;
  // Must be read before put_name below, which overwrites the preview; read later, it would give
  // the new name and a failed write could not be undone.
  if (auto preview = find_preview(app, window_state, conversation_id)) stored = preview->read(app).name;
  put_name(app, window_state, conversation_id, name);
  // The pool is fetched here because the runtime closure has no App to ask. That closure takes its
  // own copies of the id and name, and the name is still needed afterwards for the coroutine.
  auto pool = db::main_db::pool(app);
  auto write = xruntime::spawn_runtime(app, [pool, conversation_id, name]() mutable {
    return pool.run([conversation_id, name](xdb::sqlite::Connection& conn) {
      return db::conversation::update_conversation_name(conn, conversation_id, name.view());
    });
  });
  // The location defaults to the place that called save_conversation_name, so a logged failure
  // points there and not here.
  loom::app::task_detach_and_log_err(
      app,
      await_rename(app.to_async(), std::move(write), window_state.downgrade(), conversation_id, std::move(stored), std::move(name)),
      location);
}

std::optional<Entity<DrawerContent>> edit_conversation_drawer_content(const hp::PopoverContentStateRc& menu,
                                                                      const Entity<AIChatWindowState>& window_state,
                                                                      std::int64_t conversation_id, Window&, App& app) {
  // The menu is optional; when there is one, it is dismissed before the drawer is made.
  if (menu) hp::emit_on_renderer(menu, hp::PopoverEvent::dismiss(), app);
  auto drawer = DrawerContent::new_entity(app);
  PendingName pending = std::make_shared<std::optional<xstd::SharedString>>();
  // Filled once here, outside the body closure, so that rebuilding the body cannot overwrite what
  // has been typed.
  if (auto preview = find_preview(app, window_state, conversation_id)) *pending = preview->read(app).name;
  drawer.update(app, [&](DrawerContent& d, auto&) {
    auto target = d.dismiss_target();
    const std::uint8_t size = d.size;
    d.set_header([target, size](Window&, App& a) {
      return quorvel_ui::components::drawer::drawer_header(xstd::SharedString::from_static("Conversation"), target, size, a);
    });
    d.set_body([pending, target, window_state, conversation_id, size](Window&, App& a) {
      return body(pending, target, window_state, conversation_id, size, a);
    });
  });
  return drawer;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation
