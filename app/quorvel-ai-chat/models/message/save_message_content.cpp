/*
 * Shows edited content first and saves it afterwards. The old content is kept aside, the new one
 * is set on the open thread, and both go to save_latest with one function that writes the row and
 * one that restores the screen. Those functions can run after this call has returned, so they
 * carry ids and a weak window handle instead of references to what was found here.
 */
#include "models/message/save_message_content.h"

#include "db/message/update_message.h"
#include "models/message/save_latest.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "windows/ai_chat_window/xhelper/thread/message_entities.h"

namespace quorvel_ai_chat::models::message {

using loom::app::App;
using loom::app::Entity;
using windows::ai_chat_window::AIChatWindowState;
namespace conversation = windows::ai_chat_window::xhelper::conversation;

namespace {
using StoredContent = std::optional<ai::Content>;
}

bool save_message_content(App& app, const Entity<AIChatWindowState>& window_state, std::int64_t thread_id,
                          std::int64_t message_id, ai::Content content, std::source_location location) {
  auto found = conversation::find_conversation_message(app, window_state, thread_id, message_id);
  if (!found) return false;
  // Copied before the new content is set; read later, it would be the edit itself, and a failed
  // first write would have nothing older to put back.
  StoredContent shown = found->message.read(app).content;
  StoredContent wanted = std::move(content);
  windows::ai_chat_window::xhelper::thread::set_message_content(app, found->thread, message_id, wanted);
  const AIChatWindowState& state = window_state.read(app);
  save_latest<StoredContent>(
      app, state.content_writes, message_id, std::move(shown), std::move(wanted),
      [message_id](xdb::sqlite::Connection& conn, const StoredContent& value) {
        return db::message::update_message_content(conn, message_id, value, std::nullopt);
      },
      [weak_state = window_state.downgrade(), thread_id, message_id](App& cx, const StoredContent& stored) {
        auto window_state = weak_state.upgrade();
        if (!window_state) return;
        // Looked up anew because the open conversation may have changed during the write; when the
        // message is not found, the screen stays as it is.
        auto again = conversation::find_conversation_message(cx, *window_state, thread_id, message_id);
        if (again) windows::ai_chat_window::xhelper::thread::set_message_content(cx, again->thread, message_id, stored);
      },
      state.toaster_entity, xstd::SharedString::from_static(kUnableToSaveMessage), location);
  // True means the edit is shown and its write has been started, not that the row already holds
  // it.
  return true;
}

}  // namespace quorvel_ai_chat::models::message
