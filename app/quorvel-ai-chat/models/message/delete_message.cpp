/*
 * Takes one message out of the open conversation: it looks the message up, stops its generation,
 * starts the deletion of the row in the background, then drops the message from the thread's list
 * and the bookmark list. The screen does not wait for the database, since the deletion runs as a
 * detached task whose only later effect here is a log entry on failure. The bookmark step takes a
 * predicate instead of an id, so one pass can clear several entries.
 */
#include "models/message/delete_message.h"

#include <algorithm>

#include "db/main_db.h"
#include "db/message/delete_message.h"
#include "loom/app/log_error.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::message {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::app::EntityList;
using loom::app::ListChangeEvent;
using windows::ai_chat_window::AIChatWindowState;
namespace conversation = windows::ai_chat_window::xhelper::conversation;

void remove_bookmarks(App& app, const Entity<AIChatWindowState>& window_state, const std::function<bool(const Message&)>& gone) {
  auto list = window_state.read(app).bookmarked_message_vec_entity;
  list.update(app, [&](EntityList<Message>& items, Context<EntityList<Message>>& cx) {
    auto end = std::remove_if(items.begin(), items.end(), [&](const Entity<Message>& m) { return gone(m.read(app)); });
    // Nothing matched, so the list is left without a notify and its observers are not woken for a
    // change that did not happen.
    if (end == items.end()) return;
    items.erase(end, items.end());
    cx.notify();
  });
}

void delete_message(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t thread_id, std::int64_t message_id,
                    std::source_location location) {
  auto found = conversation::find_conversation_message(app, window_state, thread_id, message_id);
  if (!found) return;
  if (found->message.read(app).async_status.kind == AsyncStatus::Kind::Awaiting) {
    conversation::stop_generation(app, window_state.read(app).message_task_manager_entity, found->message);
  }
  // The pool and the folder are read from the app here, so the background work captures plain
  // values and never touches the app.
  auto pool = db::main_db::pool(app);
  auto files_dir = conversation::send_settings(app).files_dir;
  auto deletion = xruntime::spawn_runtime(app, [pool, files_dir, message_id]() mutable {
    return pool.run([files_dir, message_id](xdb::sqlite::Connection& conn) {
      return db::message::delete_message(conn, files_dir, message_id);
    });
  });
  loom::app::task_detach_and_log_err(app, std::move(deletion), location);
  auto list = found->thread.read(app).message_vec_entity;
  list.update(app, [&](EntityList<Message>& items, Context<EntityList<Message>>& cx) {
    // Found a moment ago in the same update: the index still holds it.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(found->index));
    // The event carries the place held before the erase: taking out place 2 of 5 emits removed(2),
    // and the old places 3 and 4 become 2 and 3.
    cx.emit(ListChangeEvent<Message>::removed(found->index));
    cx.notify();
  });
  remove_bookmarks(app, window_state, [&](const Message& m) { return m.id == message_id; });
}

}  // namespace quorvel_ai_chat::models::message
