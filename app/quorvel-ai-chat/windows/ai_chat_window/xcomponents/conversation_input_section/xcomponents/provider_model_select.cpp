/*
 * Applies a pick of provider and model to the entities in memory and starts the matching
 * background writes. The conversation's id leads to its sidebar preview, and the thread id leads
 * to the thread within the conversation. The provider goes to preview, conversation and thread,
 * while the model goes to the thread alone. The two writes are detached, so the function returns
 * without waiting for them.
 */
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/provider_model_select.h"

#include "loom/app/log_error.h"
#include "models/conversation/find_conversation_preview.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "windows/ai_chat_window/xhelper/conversation/update_conversation_provider_id.h"
#include "windows/ai_chat_window/xhelper/thread/update_thread.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::provider_model_select {

using loom::app::App;
using loom::app::Entity;
using models::conversation::Conversation;

void choose_provider_model(xstd::SharedString provider_id, xstd::SharedString model_id, const Entity<Conversation>& conversation,
                           const Entity<AIChatWindowState>& window_state, std::int64_t thread_id, App& app,
                           std::source_location location) {
  const std::int64_t conversation_id = conversation.read(app).id;
  auto previews = window_state.read(app).conversation_preview_vec_entity;
  // A conversation without a preview skips this step and the rest goes on. The notification names
  // the list entity, since the update of the single preview raises none itself.
  if (auto preview = models::conversation::find_conversation_preview(app, previews, conversation_id)) {
    preview->update(app, [&](models::ConversationPreview& p, auto&) { p.provider_id = provider_id; });
    app.notify(previews.entity_id());
  }
  // A failed write is only logged, under the caller's location; the values in memory are not
  // rolled back here.
  loom::app::task_detach_and_log_err(
      app, xhelper::conversation::update_conversation_provider_id(conversation_id, provider_id, app), location);
  conversation.update(app, [&](Conversation& c, auto&) { c.provider_id = provider_id; });

  auto thread = xhelper::conversation::find_conversation_thread_entity(conversation, thread_id, app);
  if (!thread) return;
  XLOG_DEBUG(kTarget, "thread_id={}, model_id={}, provider_id={}", thread_id, model_id.view(), provider_id.view());
  // Model and provider change in one update, so no reader sees the new model paired with the old
  // provider.
  thread->update(app, [&](models::thread::Thread& t, auto&) {
    t.row.model_id = model_id;
    t.row.provider_id = provider_id;
  });
  loom::app::task_detach_and_log_err(
      app, xhelper::thread::update_thread_provider_id_model_id(thread_id, provider_id, model_id, app), location);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::provider_model_select
