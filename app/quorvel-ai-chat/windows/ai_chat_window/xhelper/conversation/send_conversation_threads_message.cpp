/*
 * Fans one user message out to the threads of a conversation, starting a separate chain for a
 * thread once its model is found. A pass of the loop resolves the model, reserves a key, starts
 * the creation of the rows, packs what the later stages need into a SendRoad and picks the chain
 * by the kind of model. The key ties these steps together: it travels inside the road and is used
 * again to store the spawned task. The thread, the task manager and the toaster go into the road
 * as weak handles, so a waiting chain does not keep them alive.
 */
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"

#include "db/main_db.h"
#include "windows/ai_chat_window/xhelper/conversation/media_jobs.h"
#include "windows/ai_chat_window/xhelper/conversation/send_language_model_message.h"
#include "windows/ai_chat_window/xhelper/conversation/send_media_model_message.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using models::thread::Thread;

namespace {
}

void send_conversation_threads_message(App& app, xstd::SharedString message_content,
                                       std::vector<thread::Attachment> attachments, bool is_web_search_enabled,
                                       const Entity<models::conversation::Conversation>& conversation,
                                       const Entity<MessageTaskManager>& task_manager,
                                       const Entity<xtoaster::Toaster>& toaster,
                                       const Entity<app::app_state::AppState>& app_state,
                                       std::optional<TitleTarget> title) {
  XLOG_DEBUG(kSendConversationTarget, "message_content={}", message_content.view());
  XLOG_DEBUG(kSendConversationTarget, "is_web_search_enabled={}", is_web_search_enabled);
  // The list is taken by value, so the loop walks its own handles while the updates below change
  // application state.
  std::vector<Entity<Thread>> thread_entities = conversation.read(app).thread_vec_entity.read(app);
  XLOG_DEBUG(kSendConversationTarget, "thread_entities.len={}", thread_entities.size());
  if (thread_entities.empty()) {
    xtoaster::show_toast(app, toaster, "Unable to proceed with empty conversation threads");
    return;
  }
  for (const auto& thread_entity : thread_entities) {
    const db::thread::ThreadRow row = thread_entity.read(app).row;
    // The lookup comes before the key and the rows, so a skipped thread leaves neither behind.
    // With three threads and no model for the second, the first and third start and one toast
    // appears.
    auto found = app::app_state::find_provider_model(row.provider_id, row.model_id, app_state, app);
    if (!found) {
      xtoaster::toast_please_select_model(app, toaster);
      continue;
    }
    XLOG_DEBUG(kSendConversationTarget, "thread_id={}", row.id);
    XLOG_DEBUG(kSendConversationTarget, "provider={}", found->provider.debug());
    // Reserved before the chain is built, because the road carries the key while the task to store
    // under it exists only after the spawn.
    MessageTaskKey key = task_manager.update(
        app, [](MessageTaskManager& manager, Context<MessageTaskManager>&) { return manager.reserve_key(); });
    xdb::sqlite::Pool pool = db::main_db::pool(app);
    // The rows are written at once; the chain's first stage awaits them.
    auto creation = xruntime::spawn_runtime(app, [pool, id = row.id, text = message_content]() mutable {
      // The captured text is a copy, so moving it here leaves message_content intact for the road
      // and for the remaining threads.
      return thread::create_user_assistant_messages(std::move(pool), id, std::move(text));
    });
    SendSettings settings = send_settings(app);
    // The settings are this thread's own value, so the sleeper set here does not reach a
    // SendSettings global or the other threads.
    if (found->model.is_video_model()) settings.video_sleeper = video_clock(app).sleeper;
    // The id cell starts empty and is filled once the rows exist. If it is still empty at the end,
    // the finishing step has no reply to mark.
    SendRoad road {
      .app = app.to_async(),
      .thread = thread_entity.downgrade(),
      .thread_id = row.id,
      .model = found->model,
      .provider = found->provider,
      .message_content = message_content,
      .attachments = attachments,
      .task_manager = task_manager.downgrade(),
      .key = key,
      .assistant_message_id_cell = std::make_shared<std::optional<std::int64_t>>(),
      .toaster = toaster.downgrade(),
      .pool = pool,
      .http_client = app.http_client(),
      .settings = std::move(settings),
    };
    // The image test comes first, then video, and whatever remains takes the language road. Web
    // search and the title are handed to that road alone.
    scheduler::Task<void> chain =
        found->model.is_image_model()   ? send_image_model_message(std::move(road), std::move(creation))
        : found->model.is_video_model() ? send_video_model_message(std::move(road), std::move(creation))
                                        : send_language_model_message(LanguageRoad { std::move(road), is_web_search_enabled, title },
                                                                      std::move(creation));
    // Dropping this task cancels the chain, so it has to move into the manager before the loop
    // body ends.
    auto outer = app.foreground_executor().spawn(std::move(chain));
    task_manager.update(app, [&](MessageTaskManager& manager, Context<MessageTaskManager>&) {
      manager.store_task(key, std::move(outer));
    });
  }
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
