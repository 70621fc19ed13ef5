/*
 * Takes one thread out of the open conversation and starts the deletion of its stored data.
 * Generations are stopped first, then the database work is spawned, and last the thread leaves the
 * conversation's list and its messages the bookmarks. The list does not wait for the database, so
 * a deletion that fails is logged while the thread is already gone from view.
 */
#include "models/thread/delete_thread.h"

#include <algorithm>

#include "db/main_db.h"
#include "db/thread/delete_thread.h"
#include "loom/app/log_error.h"
#include "models/message/delete_message.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "windows/ai_chat_window/xhelper/conversation/send_settings.h"
#include "windows/ai_chat_window/xhelper/conversation/stop_generation.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::thread {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::app::EntityList;
using windows::ai_chat_window::AIChatWindowState;
namespace conversation = windows::ai_chat_window::xhelper::conversation;

void delete_thread(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                   std::source_location location) {
  const AIChatWindowState& state = window_state.read(app);
  auto open = state.conversation_entity;
  auto manager = state.message_task_manager_entity;
  auto thread = conversation::find_conversation_thread_entity(open, thread_id, app);
  if (!thread) return;
  // A copy of the list, so the loop holds no reference into the app while stop_generation is
  // handed that app.
  const MessageList messages = thread->read(app).message_vec_entity.read(app);
  for (const auto& m : messages) {
    if (m.read(app).async_status.kind == message::AsyncStatus::Kind::Awaiting) conversation::stop_generation(app, manager, m);
  }
  auto pool = db::main_db::pool(app);
  // Read here because the closure below has no App to ask.
  auto files_dir = conversation::send_settings(app).files_dir;
  auto deletion = xruntime::spawn_runtime(app, [pool, files_dir, thread_id]() mutable {
    return pool.run([files_dir, thread_id](xdb::sqlite::Connection& conn) {
      return db::thread::delete_thread(conn, files_dir, thread_id);
    });
  });
  loom::app::task_detach_and_log_err(app, std::move(deletion), location);
  auto threads = open.read(app).thread_vec_entity;
  threads.update(app, [&](EntityList<Thread>& items, Context<EntityList<Thread>>& cx) {
    // Kept threads move forward in their order and the tail is cut: ids 4, 7, 9 without 7 become
    // 4, 9.
    items.erase(std::remove_if(items.begin(), items.end(), [&](const Entity<Thread>& t) { return t.read(app).id() == thread_id; }),
                items.end());
    cx.notify();
  });
  message::remove_bookmarks(app, window_state, [&](const message::Message& m) { return m.thread_id == thread_id; });
}

}  // namespace quorvel_ai_chat::models::thread
