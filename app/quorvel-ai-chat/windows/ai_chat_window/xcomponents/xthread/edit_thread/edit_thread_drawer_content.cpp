/*
 * Binds the shared settings form to a saved thread. Each drawing reads the thread's row, fills a
 * form from it and adds two callbacks, one for an edited setting and one for a picked model. Both
 * change the entity in memory first and then detach a task that writes a copy of the row, so the
 * drawer does not wait for storage. Opening the drawer looks up the thread and the preview once,
 * and the drawer's closure then holds both.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/edit_thread_drawer_content.h"

#include "loom/app/log_error.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_checks.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_form.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/provider_model_select.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "windows/ai_chat_window/xhelper/conversation/update_conversation_provider_id.h"
#include "windows/ai_chat_window/xhelper/thread/update_thread.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using models::ConversationPreview;
using models::thread::Thread;
using quorvel_ui::components::drawer::DrawerContent;
using Preview = std::optional<Entity<ConversationPreview>>;

namespace {

// The edit applied to the thread; a change of a value writes the row.
void change_thread(const Entity<Thread>& thread, const Edit& edit, App& app, std::source_location location) {
  // Carries a copy of the row out of the update, so the write starts after the update has ended
  // and later edits of the thread do not alter it.
  std::optional<db::thread::ThreadRow> changed;
  thread.update(app, [&](Thread& t, auto&) {
    auto settings = models::thread::thread_settings_of(t.row);
    const auto before = settings;
    edit(settings);
    // An edit that leaves the settings equal, such as setting 0.7 where 0.7 already stands, ends
    // here with the row untouched and no write started.
    if (settings == before) return;
    models::thread::apply_thread_settings(t.row, settings);
    changed = t.row;
  });
  if (changed) loom::app::task_detach_and_log_err(app, xhelper::thread::update_thread(std::move(*changed), app), location);
}

}  // namespace

void choose_drawer_provider_model(xstd::SharedString provider_id, xstd::SharedString model_id, const Entity<Thread>& thread,
                                  const Preview& preview, App& app, std::source_location location) {
  // Provider and model change in one update because a model is looked up by the pair; the returned
  // row holds both new ids. Unlike change_thread there is no comparison, so picking the current
  // model writes the row again.
  db::thread::ThreadRow row = thread.update(app, [&](Thread& t, auto&) {
    t.row.provider_id = provider_id;
    t.row.model_id = model_id;
    return t.row;
  });
  loom::app::task_detach_and_log_err(app, xhelper::thread::update_thread(std::move(row), app), location);
  // Without a preview the pick still reaches the thread and its row; just the conversation's part
  // is left out.
  if (!preview) return;
  const std::int64_t conversation_id = preview->update(app, [&](ConversationPreview& p, auto&) {
    p.provider_id = provider_id;
    return p.id;
  });
  // This write is detached apart from the thread's, so an error in one is logged without stopping
  // the other.
  loom::app::task_detach_and_log_err(
      app, xhelper::conversation::update_conversation_provider_id(conversation_id, provider_id, app), location);
}

loom::element::AnyElement edit_thread_drawer_content(const Entity<Thread>& thread, const Entity<app::app_state::AppState>& app_state,
                                                     const Preview& preview, std::uint8_t size, Window& window, App& app) {
  // The reference points into the entity and serves this drawing only. The callbacks below
  // therefore capture the entity handles, not the row.
  const db::thread::ThreadRow& row = thread.read(app).row;
  XLOG_DEBUG(kEditThreadTarget, "thread={}", xhelper::thread::thread_debug(row));
  auto model = app::app_state::find_provider_model(row.provider_id, row.model_id, app_state, app);
  ThreadSettingsForm form;
  form.values = models::thread::thread_settings_of(row);
  // The drawer of a transient thread passes 0.5 here. The number goes to the form beside its
  // values, so drawing a thread without a temperature does not give it one.
  form.absent_temperature = 1.0f;
  form.reasoning_supported = model_supports_reasoning(model);
  form.model_select = xcomponents::provider_model_select::provider_model_select(
      model, row.provider_id, row.model_id, app_state,
      [thread, preview](xstd::SharedString provider_id, xstd::SharedString model_id, App& a) {
        choose_drawer_provider_model(std::move(provider_id), std::move(model_id), thread, preview, a);
      },
      app);
  // The location is taken inside the lambda, so it names this line whichever entry of the form was
  // edited.
  form.change = [thread](const Edit& edit, App& a) { change_thread(thread, edit, a, std::source_location::current()); };
  return thread_settings_form(std::move(form), size, window, app);
}

Entity<DrawerContent> new_edit_thread_drawer_content_entity(Entity<Thread> thread, Preview preview,
                                                            Entity<app::app_state::AppState> app_state, App& app) {
  // The closure owns its entity handles, which keeps the thread alive for as long as the drawer
  // may draw it.
  return new_thread_settings_drawer(
      [thread = std::move(thread), preview = std::move(preview), app_state](std::uint8_t size, Window& w, App& a) {
        return edit_thread_drawer_content(thread, app_state, preview, size, w, a);
      },
      app);
}

std::optional<Entity<DrawerContent>> open_edit_thread_drawer(const Entity<AIChatWindowState>& window_state,
                                                             const Entity<app::app_state::AppState>& app_state,
                                                             std::int64_t thread_id, App& app) {
  auto thread = xhelper::conversation::find_conversation_thread_entity(window_state, thread_id, app);
  if (!thread) return std::nullopt;
  // A missing preview does not keep the drawer shut, unlike a missing thread: it opens with an
  // empty optional, and a picked model then changes the thread alone.
  auto preview = xhelper::conversation::find_conversation_preview_entity(window_state, app);
  return new_edit_thread_drawer_content_entity(std::move(*thread), std::move(preview), app_state, app);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
