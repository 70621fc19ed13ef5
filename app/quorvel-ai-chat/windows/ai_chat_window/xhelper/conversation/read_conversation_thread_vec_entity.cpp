/*
 * Waits for the thread read it was handed before it touches any entity, then takes one of two
 * ways. A failed read leads to a toast and its error is returned; a good one leads to a single
 * update that writes the conversation's fields and then refills its list.
 */
#include "windows/ai_chat_window/xhelper/conversation/read_conversation_thread_vec_entity.h"

#include "loom/app/entity_list.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using loom::app::App;
using models::conversation::Conversation;
using models::thread::Thread;

scheduler::Task<xstd::Result<void>> read_conversation_thread_vec_entity(
    loom::app::AsyncApp app, scheduler::Task<xstd::Result<std::vector<Thread>>> read,
    loom::app::WeakEntity<Conversation> weak_conversation, models::ConversationPreview opened,
    loom::app::WeakEntity<xtoaster::Toaster> weak_toaster) {
  auto threads = co_await std::move(read);
  if (threads.is_error()) {
    (void)app.update([&](App& cx) {
      // A toaster that has gone is passed over, and the read's error is still returned below.
      if (auto toaster = weak_toaster.upgrade()) xtoaster::show_toast(cx, *toaster, xstd::SharedString(kUnableToOpenConversation));
    });
    co_return std::move(threads).error();
  }
  std::vector<Thread> values = std::move(threads).value();
  XLOG_DEBUG(kReadThreadVecTarget, "read_conversation_thread_vec_entity, threads.len={}", values.size());
  co_return app.try_update([&](App& cx) -> xstd::Result<void> {
    // A conversation released during the read ends the update here with an error, before any field
    // is written.
    const auto conversation = TRY(weak_conversation.upgrade_or_released());
    auto list = conversation.update(cx, [&](Conversation& c, loom::app::Context<Conversation>& ccx) {
      c.id = opened.id;
      c.name = opened.name;
      c.provider_id = opened.provider_id;
      c.is_temporary = false;
      c.is_web_search_enabled = opened.is_web_search_enabled == true;
      c.is_pinned = opened.is_pinned == true;
      ccx.notify();
      // The list's handle is handed out so that the refill happens after the conversation's own
      // update has ended.
      return c.thread_vec_entity;
    });
    loom::app::rebuild_entity_list(cx, list, std::move(values));
    // Notified after the refill, and separately from the conversation, because the list is an
    // entity of its own.
    cx.notify(list.entity_id());
    return xstd::ok();
  });
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
