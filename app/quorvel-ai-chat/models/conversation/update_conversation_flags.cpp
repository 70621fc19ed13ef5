/*
 * Sets one flag of the open conversation in three places: the Conversation entity, its sidebar
 * preview and the database row. Both public functions go through one helper and differ only in the
 * column and the two member pointers they pass. The entities change at once, while the row is
 * written by a detached background task.
 */
#include "models/conversation/update_conversation_flags.h"

#include "db/conversation/update_conversation_flag.h"
#include "db/main_db.h"
#include "loom/app/log_error.h"
#include "models/conversation/find_conversation_preview.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::conversation {

using loom::app::App;
using loom::app::Entity;
using windows::ai_chat_window::AIChatWindowState;

namespace {

using db::conversation::ConversationIden;

// `column`, `entity_flag` and `preview_flag` must name the same flag. The compiler cannot check
// this, because the flags of one struct share a type.
void update_flag(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t conversation_id, bool flag,
                 ConversationIden column, bool Conversation::*entity_flag, std::optional<bool> ConversationPreview::*preview_flag,
                 std::source_location location) {
  const AIChatWindowState& state = window_state.read(app);
  auto previews = state.conversation_preview_vec_entity;
  auto conversation = state.conversation_entity;
  auto preview = find_conversation_preview(app, previews, conversation_id);
  XLOG_DEBUG(kUpdateConversationFlagsTarget, "conversation_id={}, {}={}", conversation_id, db::conversation::iden_text(column),
             flag);
  // NOTE: told, so that the temporary notice follows even without a preview.
  conversation.update(app, [&](Conversation& c, auto& cx) {
    // The id of the entity is not compared with `conversation_id`, so callers must pass the id of
    // the conversation that is open.
    c.*entity_flag = flag;
    cx.notify();
  });
  auto pool = db::main_db::pool(app);
  // Everything is captured by value, as the write may run after this call has returned.
  auto write = xruntime::spawn_runtime(app, [pool, conversation_id, column, flag]() mutable {
    return pool.run([conversation_id, column, flag](xdb::sqlite::Connection& conn) {
      return db::conversation::update_conversation_flag(conn, conversation_id, column, flag);
    });
  });
  loom::app::task_detach_and_log_err(app, std::move(write), location);
  // Without a preview only the sidebar step is skipped; the entity and the row are still set.
  if (preview) {
    preview->update(app, [&](ConversationPreview& p, auto&) { p.*preview_flag = flag; });
    // The update above notifies nobody, so the list is told here.
    app.notify(previews.entity_id());
  }
}

}  // namespace

void update_conversation_is_temporary(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t conversation_id,
                                      bool is_temporary, std::source_location location) {
  update_flag(app, window_state, conversation_id, is_temporary, ConversationIden::IsTemporary, &Conversation::is_temporary,
              &ConversationPreview::is_temporary, location);
}

void update_conversation_is_web_search_enabled(App& app, const Entity<AIChatWindowState>& window_state,
                                               std::int64_t conversation_id, bool is_web_search_enabled,
                                               std::source_location location) {
  update_flag(app, window_state, conversation_id, is_web_search_enabled, ConversationIden::IsWebSearchEnabled,
              &Conversation::is_web_search_enabled, &ConversationPreview::is_web_search_enabled, location);
}

}  // namespace quorvel_ai_chat::models::conversation
