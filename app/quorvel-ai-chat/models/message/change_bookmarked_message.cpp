/*
 * Adds or removes a message's bookmark, on screen first and in the database afterwards. Both entry
 * points find the message, apply the new state through show_bookmark and pass the write to
 * save_latest, whose callback runs show_bookmark again with the stored value. The same routine
 * therefore serves the first change and a later correction, and it has to give the right result
 * when the state it is asked for is already shown. The position in the list travels along, so that
 * a removed entry can return to its place.
 */
#include "models/message/change_bookmarked_message.h"

#include <algorithm>

#include "db/message/update_message_is_pinned.h"
#include "models/message/save_latest.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::models::message {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::app::EntityList;
using loom::app::ListChangeEvent;
using windows::ai_chat_window::AIChatWindowState;
using windows::ai_chat_window::xhelper::conversation::find_conversation_message;

namespace {

using Bookmarks = EntityList<Message>;

// Where the message stands in the bookmark list; none when it is not there.
std::optional<std::size_t> bookmark_index(App& app, const Bookmarks& list, std::int64_t message_id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].read(app).id == message_id) return i;
  }
  return std::nullopt;
}

// The flag of the open conversation's message (when it is there) and of the
// list's entries; the list gains `entry` at `at` or loses every entry of the
// message. The title bar's count follows the list.
void show_bookmark(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                   std::int64_t message_id, bool pinned, const Entity<Message>& entry, std::size_t at) {
  auto list = window_state.read(app).bookmarked_message_vec_entity;
  auto set_flag = [&](const Entity<Message>& m) {
    m.update(app, [&](Message& message, Context<Message>& cx) {
      // An absent flag equals false here. Skipping an unchanged flag avoids a needless
      // notification, also when this runs twice on one entity.
      if (message.is_pinned.value_or(false) == pinned) return;
      message.is_pinned = pinned;
      cx.notify();
    });
  };
  // The open conversation and the bookmark list may hold different entities for the same message,
  // so this one is set in addition to `entry` below.
  if (auto found = find_conversation_message(app, window_state, thread_id, message_id)) set_flag(found->message);
  list.update(app, [&](Bookmarks& items, Context<Bookmarks>& cx) {
    if (pinned) {
      // Keeps the message from being listed twice when the bookmark is already shown.
      if (bookmark_index(app, items, message_id)) return;
      // The list may have become shorter since `at` was taken: position 5 in a list of 3 becomes
      // 3, an insertion at the end.
      at = std::min(at, items.size());
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), entry);
      cx.emit(ListChangeEvent<Message>::inserted(at));
    } else {
      // Removal goes by message id and not by entity, so it also finds an entry that is a
      // different entity from `entry`.
      items.erase(std::remove_if(items.begin(), items.end(),
                                 [&](const Entity<Message>& m) { return m.read(app).id == message_id; }),
                  items.end());
    }
    cx.notify();
  });
  // Needed for an entry that is not part of the open conversation; if it is the entity set above,
  // nothing more happens.
  set_flag(entry);
}

void save_bookmark(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                   std::int64_t message_id, bool wanted, Entity<Message> entry, std::size_t at,
                   std::source_location location) {
  const AIChatWindowState& state = window_state.read(app);
  // `!wanted` stands for the state before this change, since both callers ask for the opposite of
  // what was shown or for a removal.
  save_latest<bool>(
      app, state.pin_writes, message_id, !wanted, wanted,
      [message_id](xdb::sqlite::Connection& conn, const bool& value) {
        return db::message::update_message_is_pinned(conn, message_id, value);
      },
      [weak_state = window_state.downgrade(), thread_id, message_id, weak_entry = entry.downgrade(), at](App& cx,
                                                                                                      const bool& stored) {
        // The callback holds both weakly, so a pending write does not keep them alive; if either
        // is gone there is nothing left to show.
        auto window_state = weak_state.upgrade();
        auto entry = weak_entry.upgrade();
        if (window_state && entry) show_bookmark(cx, *window_state, thread_id, message_id, stored, *entry, at);
      },
      state.toaster_entity, xstd::SharedString::from_static(kUnableToBookmarkMessage), location);
}

}  // namespace

void change_bookmarked_message(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                               std::int64_t message_id, std::source_location location) {
  auto found = find_conversation_message(app, window_state, thread_id, message_id);
  if (!found) return;
  // A message without a flag counts as not bookmarked, so its first toggle gives true.
  const bool pinned = !found->message.read(app).is_pinned.value_or(false);
  XLOG_DEBUG(kChangeBookmarkedMessageTarget, "message_id={}, is_pinned={}", message_id, pinned);
  // Position 0 puts a new bookmark at the front of the list.
  show_bookmark(app, window_state, thread_id, message_id, pinned, found->message, 0);
  save_bookmark(app, window_state, thread_id, message_id, pinned, found->message, 0, location);
}

void delete_bookmarked_message(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                               std::int64_t message_id, std::source_location location) {
  XLOG_DEBUG(kDeleteBookmarkedMessageTarget, "thread_id={}, message_id={}", thread_id, message_id);
  auto list = window_state.read(app).bookmarked_message_vec_entity;
  const Bookmarks& items = list.read(app);
  // Has to be taken before show_bookmark erases the entry, as the position is lost afterwards.
  const std::optional<std::size_t> at = bookmark_index(app, items, message_id);
  // Put back where it stood when the write fails.
  std::optional<Entity<Message>> entry;
  // The copied handle keeps the message reachable once the list has dropped its own.
  if (at) entry = items[*at];
  // The open conversation's entity takes precedence over the listed one; the listed one serves
  // when the message is not in the open conversation.
  if (auto found = find_conversation_message(app, window_state, thread_id, message_id)) entry = found->message;
  if (!entry) return;
  // A message found only in the open conversation has no position, so 0 is used and it would be
  // put back at the front.
  show_bookmark(app, window_state, thread_id, message_id, false, *entry, at.value_or(0));
  save_bookmark(app, window_state, thread_id, message_id, false, *entry, at.value_or(0), location);
}

}  // namespace quorvel_ai_chat::models::message
