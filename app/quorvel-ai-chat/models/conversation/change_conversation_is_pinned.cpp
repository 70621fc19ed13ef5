/*
 * Flips the pinned flag of a sidebar preview in memory and then sends the resulting value to the
 * database from a background task. The value computed inside the entity update is the one the
 * write captures, so the row receives what the sidebar shows.
 */
#include "models/conversation/change_conversation_is_pinned.h"

#include "db/conversation/update_conversation_is_pinned.h"
#include "db/main_db.h"
#include "loom/app/log_error.h"
#include "models/conversation/find_conversation_preview.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::models::conversation {

using loom::app::App;
using loom::app::Entity;
namespace hp = headless::components::popover;

std::optional<bool> change_conversation_is_pinned(const hp::PopoverContentStateRc& menu,
                                                  const Entity<windows::ai_chat_window::AIChatWindowState>& window_state,
                                                  std::int64_t conversation_id, App& app, std::source_location location) {
  if (menu) hp::emit_on_renderer(menu, hp::PopoverEvent::dismiss(), app);
  auto previews = window_state.read(app).conversation_preview_vec_entity;
  auto found = find_conversation_preview(app, previews, conversation_id);
  // The menu is already dismissed by now, but nothing has been flipped or written.
  if (!found) return std::nullopt;
  const bool is_pinned = found->update(app, [](ConversationPreview& p, auto&) {
    // An absent flag counts as not pinned: absent and false both become true, and true becomes a
    // present false.
    p.is_pinned = !(p.is_pinned == true);
    return *p.is_pinned;
  });
  XLOG_DEBUG(kChangePinnedTarget, "conversation_id={}, is_pinned={}", conversation_id, is_pinned);
  app.notify(previews.entity_id());
  auto pool = db::main_db::pool(app);
  auto write = xruntime::spawn_runtime(app, [pool, conversation_id, is_pinned]() mutable {
    return pool.run([conversation_id, is_pinned](xdb::sqlite::Connection& conn) {
      return db::conversation::update_conversation_is_pinned(conn, conversation_id, is_pinned);
    });
  });
  loom::app::task_detach_and_log_err(app, std::move(write), location);
  return is_pinned;
}

}  // namespace quorvel_ai_chat::models::conversation
