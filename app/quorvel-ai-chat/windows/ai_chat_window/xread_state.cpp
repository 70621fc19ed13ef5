/*
 * Fills two lists of the window state from the database. start_state_readers spawns each read and
 * hands its task to a reader coroutine, which gives up its strong handle, awaits the rows and
 * passes them to rebuild. Both readers share rebuild and differ in the element type and in the
 * member pointer that picks the list.
 */
#include "windows/ai_chat_window/xread_state.h"

#include "db/conversation/read_conversation_previews.h"
#include "db/main_db.h"
#include "db/message/read_pinned_messages.h"
#include "loom/app/log_error.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window {

using loom::app::Entity;
using loom::app::EntityList;

namespace {

// The readers hold the window state weakly while their read is out: the
// application may quit meanwhile.
loom::app::WeakEntity<AIChatWindowState> released_while_read(Entity<AIChatWindowState>& strong) {
  // The weak handle must be made before the strong one is emptied. The parameter is a reference so
  // that the coroutine's own copy is cleared; otherwise that copy would live in the coroutine
  // frame and keep the state alive across the await.
  auto weak = strong.downgrade();
  strong = {};
  return weak;
}

// Fails without touching a list when the window state is gone by the time the rows arrive; the
// values are then dropped.
template <class T, class Member>
xstd::Result<void> rebuild(loom::app::AsyncApp& app, const loom::app::WeakEntity<AIChatWindowState>& weak, Member member,
                           std::vector<T> values) {
  const Entity<AIChatWindowState> state = TRY(weak.upgrade_or_released());
  return app.update([&](loom::app::App& cx) {
    // The window state stays leased for the whole rebuild.
    state.update(cx, [&](AIChatWindowState& s, loom::app::Context<AIChatWindowState>&) {
      Entity<EntityList<T>> list = s.*member;
      loom::app::rebuild_entity_list(cx, list, std::move(values));
      // The notification goes out under the list's id, not the window state's, so it is addressed
      // to those who observe the list.
      cx.notify(list.entity_id());
    });
  });
}

}  // namespace

scheduler::Task<xstd::Result<void>> read_conversation_preview_vec_entity(
    loom::app::AsyncApp app, Entity<AIChatWindowState> strong,
    scheduler::Task<xstd::Result<std::vector<models::ConversationPreview>>> read) {
  // Has to stand before the co_await, as the wait is the time in which the handle must not be
  // held.
  const loom::app::WeakEntity<AIChatWindowState> weak = released_while_read(strong);
  auto previews = co_await std::move(read);
  std::vector<models::ConversationPreview> values = CO_TRY(std::move(previews));
  XLOG_DEBUG(kReadStateTarget, "conversation_previews.len={}", values.size());
  co_return rebuild(app, weak, &AIChatWindowState::conversation_preview_vec_entity, std::move(values));
}

scheduler::Task<xstd::Result<void>> read_bookmarked_message_vec_entity(
    loom::app::AsyncApp app, Entity<AIChatWindowState> strong,
    scheduler::Task<xstd::Result<std::vector<models::message::Message>>> read) {
  const loom::app::WeakEntity<AIChatWindowState> weak = released_while_read(strong);
  auto messages = co_await std::move(read);
  // An error ends the coroutine here, before rebuild could clear the list.
  std::vector<models::message::Message> values = CO_TRY(std::move(messages));
  XLOG_DEBUG(kReadStateTarget, "pinned_messages.len={}", values.size());
  co_return rebuild(app, weak, &AIChatWindowState::bookmarked_message_vec_entity, std::move(values));
}

// Each closure holds its own copy of the pool, and neither reader awaits the other, so a failure
// in one does not stop the second.
void start_state_readers(loom::app::App& app, const Entity<AIChatWindowState>& state) {
  auto pool = db::main_db::pool(app);
  auto previews = xruntime::spawn_runtime(app, [pool]() mutable { return db::conversation::read_conversation_previews(pool); });
  loom::app::task_detach_and_log_err(app, read_conversation_preview_vec_entity(app.to_async(), state, std::move(previews)));
  auto pinned = xruntime::spawn_runtime(app, [pool]() mutable { return db::message::read_pinned_messages(pool); });
  loom::app::task_detach_and_log_err(app, read_bookmarked_message_vec_entity(app.to_async(), state, std::move(pinned)));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window
