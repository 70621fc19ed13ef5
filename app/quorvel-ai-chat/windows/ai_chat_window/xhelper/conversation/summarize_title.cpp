/*
 * Asks a model for a short conversation name and carries the answer into the database first and
 * onto the screen second. start_title_summarising reads the entities on the UI thread, builds the
 * request with title_request and hands plain values to the runtime, where
 * summarize_conversation_name collects the stream, cleans the text and writes the row.
 * apply_conversation_name_task waits for that result on the UI thread and sets it on the
 * conversation and its preview. A name is shown only after its write has succeeded.
 */
#include "windows/ai_chat_window/xhelper/conversation/summarize_title.h"

#include <memory>
#include <optional>
#include <utility>

#include "ai/provider/util.h"
#include "app/xhelper/xai/language_model/request_stream_task.h"
#include "db/conversation/update_conversation_name.h"
#include "xruntime/xruntime.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {
namespace {

namespace lm = app::xhelper::xai::language_model;
using loom::app::App;
using loom::app::Context;
using models::ConversationPreview;
using models::conversation::Conversation;
using scheduler::Task;

// See the note in send_language_model_message.cpp: values leave results by
// an explicit check and awaited tasks are made in statements of their own.

Task<void> apply_conversation_name_task(loom::app::WeakApp weak, Task<xstd::Result<std::string>> naming,
                                        TitleTarget weak_target, std::int64_t conversation_id) {
  auto named = co_await naming;
  if (named.is_error()) co_return;
  xstd::SharedString name(std::move(named).value());
  (void)weak.update([&](App& app) {
    // The weak handles are upgraded only now, after the wait, and both must still be alive: if
    // either is gone neither entity is changed, though the row already holds the name.
    auto conversation = weak_target.conversation.upgrade();
    auto previews = weak_target.previews.upgrade();
    if (!conversation || !previews) return;
    conversation->update(app, [&](Conversation& c, Context<Conversation>& cx) {
      c.name = name;
      cx.notify();
    });
    for (const auto& preview : previews->read(app)) {
      if (preview.read(app).id != conversation_id) continue;
      preview.update(app, [&](ConversationPreview& p, Context<ConversationPreview>& cx) {
        p.name = name;
        cx.notify();
      });
      break;
    }
    // The list entity is notified as well as the preview, so observers of the list hear of the new
    // name too; this happens even when no preview had the id.
    previews->update(app, [](auto&, auto& cx) { cx.notify(); });
  });
}

}  // namespace

lm::LanguageModelRequest title_request(xstd::SharedString model_id, std::string_view reply_text) {
  std::string prompt(kSummarizeTitlePrompt);
  prompt += '\n';
  prompt += xstd::string_utf::slice_char_boundaries(reply_text, 0, kTitleReplyBytes);
  lm::LanguageModelRequest request;
  request.model_id = std::move(model_id);
  request.messages.push_back(lm::RequestMessage::user(ai::provider::content_text_from_string(std::move(prompt))));
  return request;
}

Task<xstd::Result<std::string>> summarize_conversation_name(lm::LanguageModelRequest request,
                                                            ai::provider::Provider provider, xdb::sqlite::Pool pool,
                                                            std::int64_t conversation_id) {
  auto requesting = lm::request_stream_task(std::move(request), std::move(provider));
  auto started = co_await requesting;
  if (started.is_error()) co_return std::move(started).error();
  auto stream = std::move(started).value();
  std::string title;
  std::optional<xstd::Error> failure;
  for (;;) {
    auto next = co_await stream->next();
    if (!next) break;
    if (next->is_error()) {
      // Reading goes on after an error, so "Trip", an error and " plans" still give "Trip plans".
      // Only the latest error is kept, for the case that no usable text comes.
      failure = std::move(*next).error();
      continue;
    }
    const auto& event = next->value();
    if (event.content && event.content->is_text()) title += event.content->text()->view();
    // Checked after each piece, on the text before cleaning: 1,000 bytes and then 30 make 1,030
    // and fail, while exactly 1,024 still pass.
    if (title.size() > kTitleBytes) co_return xstd::error("the title is longer than 1 KiB");
  }
  // Errors between pieces of text are skipped, but a stream that failed
  // before giving any text has no title, nor one that gave nothing a name
  // keeps: storing "" would blank the name.
  title = xstd::string_utf::clean_name(title);
  if (title.empty()) co_return failure ? std::move(*failure) : xstd::error("the reply holds no title");
  // The statement runs on the pool, so it owns copies of its values; title itself is still needed
  // for the return below.
  auto save = pool.run([conversation_id, title](xdb::sqlite::Connection& conn) {
    return db::conversation::update_conversation_name(conn, conversation_id, title);
  });
  auto saved = co_await save;
  if (saved.is_error()) co_return std::move(saved).error();
  co_return title;
}

void start_title_summarising(App& app, const TitleTarget& target, std::int64_t thread_id, xdb::sqlite::Pool pool) {
  const auto conversation_entity = target.conversation.upgrade();
  const auto app_state = target.app_state.upgrade();
  if (!conversation_entity || !app_state) return;
  const Conversation& conversation = conversation_entity->read(app);
  const auto& threads = conversation.thread_vec_entity.read(app);
  // Only the first thread ever names a conversation.
  if (threads.empty() || threads.front().read(app).id() != thread_id) return;
  const auto& thread = threads.front().read(app);
  const auto& messages = thread.message_vec_entity.read(app);
  if (messages.empty()) return;
  const auto& reply = messages.back().read(app);
  if (!reply.content) return;
  // The text is held in a local because title_request takes only a view of it and copies what it
  // needs into the prompt before returning.
  xstd::SharedString text = ai::provider::content_plain_text(*reply.content);
  if (text.view().empty()) return;
  auto found = app::app_state::find_provider_model(thread.row.provider_id, thread.row.model_id, *app_state, app);
  if (!found || !found->model.language()) return;
  auto request = title_request(found->model_id(), text.view());
  // The runtime is given values of its own and no entity, since entities are read on the UI
  // thread; mutable lets the lambda move those values on.
  auto naming = xruntime::spawn_runtime(app, [request = std::move(request), provider = found->provider,
                                              pool = std::move(pool), id = conversation.id]() mutable {
    return summarize_conversation_name(std::move(request), std::move(provider), std::move(pool), id);
  });
  app.foreground_executor()
      .spawn(apply_conversation_name_task(app.to_async(), std::move(naming), target, conversation.id))
      .detach();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
