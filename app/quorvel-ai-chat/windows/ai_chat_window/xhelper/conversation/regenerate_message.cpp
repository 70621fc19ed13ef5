/*
 * Looks up everything a regeneration needs, then starts one of three coroutines and hands its task
 * to the window. The lookups come first and each may return early, so a refused request leaves the
 * message and the task manager as they were. After that the message is set to Awaiting, a key is
 * reserved, and the inputs are gathered into one Regeneration that is moved into the chosen road.
 */
#include "windows/ai_chat_window/xhelper/conversation/regenerate_message.h"

#include <utility>

#include "db/main_db.h"
#include "windows/ai_chat_window/xhelper/conversation/media_jobs.h"
#include "windows/ai_chat_window/xhelper/conversation/regenerate_language_model_message.h"
#include "windows/ai_chat_window/xhelper/conversation/regenerate_media_model_message.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using models::message::AsyncStatus;
using models::message::Message;
using models::thread::Thread;

void regenerate_message(App& app, const RegenerationWindow& window,
                        const Entity<app::app_state::AppState>& app_state, std::int64_t thread_id,
                        std::int64_t message_id) {
  std::optional<Entity<Thread>> thread;
  // The thread is searched for in the open conversation only; the scan has no early exit, so the
  // last match would win.
  for (const auto& item : window.conversation.read(app).thread_vec_entity.read(app)) {
    if (item.read(app).id() == thread_id) thread = item;
  }
  if (!thread) return;
  const bool is_web_search_enabled = window.conversation.read(app).is_web_search_enabled;
  // Copied by value, so the provider and model ids below do not depend on the entity staying
  // borrowed.
  const db::thread::ThreadRow row = thread->read(app).row;
  auto found = app::app_state::find_provider_model(row.provider_id, row.model_id, app_state, app);
  if (!found) {
    xtoaster::toast_please_select_model(app, window.toaster);
    return;
  }
  auto message = thread::find_message_entity(app, thread->read(app).message_vec_entity, message_id);
  if (!message) {
    xtoaster::show_toast(app, window.toaster, "Message not found");
    return;
  }
  message->update(app, [](Message& m, Context<Message>& cx) {
    m.async_status = AsyncStatus::awaiting();
    cx.notify();
  });
  MessageTaskKey key = window.task_manager.update(
      app, [](MessageTaskManager& manager, Context<MessageTaskManager>&) { return manager.reserve_key(); });
  SendSettings settings = send_settings(app);
  // Has to happen before the settings are moved into the regeneration, since the video road reads
  // its sleeper from there.
  if (found->model.is_video_model()) settings.video_sleeper = video_clock(app).sleeper;
  // Thread and toaster go in as weak handles, so a long-running road does not keep them alive.
  Regeneration regeneration {
    .app = app.to_async(),
    .thread = thread->downgrade(),
    .message_id = message_id,
    .model = found->model,
    .provider = found->provider,
    .is_web_search_enabled = is_web_search_enabled,
    .toaster = window.toaster.downgrade(),
    .pool = db::main_db::pool(app),
    .http_client = app.http_client(),
    .settings = std::move(settings),
  };
  // Video is the fall-through: a model that is neither language nor image ends up there, so a new
  // model kind needs its own branch here.
  scheduler::Task<void> road = found->model.is_language_model()
                                   ? regenerate_language_model_message(std::move(regeneration))
                               : found->model.is_image_model() ? regenerate_image_model_message(std::move(regeneration))
                                                               : regenerate_video_model_message(std::move(regeneration));
  auto task = app.foreground_executor().spawn(std::move(road));
  // The task must be stored, because dropping it would stop the road; binding the message to the
  // same key is what lets a stop find it.
  window.task_manager.update(app, [&](MessageTaskManager& manager, Context<MessageTaskManager>&) {
    manager.bind_message(message_id, key);
    manager.store_task(key, std::move(task));
  });
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
