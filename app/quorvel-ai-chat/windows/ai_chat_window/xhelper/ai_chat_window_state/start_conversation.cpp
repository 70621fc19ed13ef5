/*
 * Turns the pending message into a stored conversation and sends it. start_conversation checks the
 * input, starts the rows and returns at once; finish_start waits for them on the foreground
 * executor. The text is taken at the start and carried through the wait, while attachments and the
 * web-search flag are read from the window afterwards. On success the pending message is cleared
 * and the conversation shown before the send begins.
 */
#include "windows/ai_chat_window/xhelper/ai_chat_window_state/start_conversation.h"

#include "windows/ai_chat_window/xhelper/ai_chat_window_state/create_conversation_and_threads.h"
#include "windows/ai_chat_window/xhelper/conversation/send_conversation_threads_message.h"
#include "windows/xtoaster/xtoaster.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state {

using headless::components::text_input::TextInputRenderer;
using loom::app::App;
using loom::app::Entity;
using models::conversation::TransientConversation;

namespace {


// What the send after the rows needs, held weakly while they are written:
// the application may quit meanwhile.
struct StartTargets {
  loom::app::WeakEntity<TextInputRenderer> text_area;
  loom::app::WeakEntity<AIChatWindowState> window_state;
  loom::app::WeakEntity<app::app_state::AppState> app_state;
  loom::app::WeakEntity<xtoaster::Toaster> toaster;
};

scheduler::Task<void> finish_start(loom::app::AsyncApp app, scheduler::Task<xstd::Result<void>> created, xstd::SharedString text,
                                   StartTargets targets) {
  // The result is only held here and checked below, since the error toast needs the app and a live
  // toaster.
  auto done = co_await std::move(created);
  (void)app.try_update([&](App& cx) -> xstd::Result<void> {
    // All four handles are upgraded before anything changes. If one is gone, the update stops here
    // with nothing cleared or sent, and its error is dropped.
    const auto text_area = TRY(targets.text_area.upgrade_or_released());
    const auto window_state = TRY(targets.window_state.upgrade_or_released());
    const auto app_state = TRY(targets.app_state.upgrade_or_released());
    const auto toaster = TRY(targets.toaster.upgrade_or_released());
    // The failure is dealt with here by log and toast, so the closure returns ok. Returning before
    // clear_pending_message is what keeps the user's input.
    if (done.is_error()) {
      XLOG_ERROR(kStartConversationTarget, "start_conversation failed: {}", done.error().display_chain());
      xtoaster::show_toast(cx, toaster, xstd::SharedString::from_static(kCreateConversationFailedToast));
      return xstd::ok();
    }
    const AIChatWindowState& state = window_state.read(cx);
    auto pending = state.transient_conversation_entity;
    // Attachments and flag must be read before clear_pending_message, which empties the list and
    // switches web search off; read later, the message would go out without them.
    auto attachments = attachment_paths(pending.read(cx), cx);
    const bool is_web_search_enabled = pending.read(cx).is_web_search_enabled;
    clear_pending_message(text_area, window_state, cx);
    show_started_conversation(window_state, cx);
    // By now the conversation entity holds the new conversation and its thread, because the
    // awaited task completes only after updating them. The title target gets weak handles, so it
    // keeps none of these entities alive.
    const AIChatWindowState& now = window_state.read(cx);
    conversation::send_conversation_threads_message(
        cx, text, std::move(attachments), is_web_search_enabled, now.conversation_entity, now.message_task_manager_entity, toaster,
        app_state, conversation::TitleTarget {now.conversation_entity.downgrade(), now.conversation_preview_vec_entity.downgrade(),
                                             app_state.downgrade()});
    return xstd::ok();
  });
}

}  // namespace

std::optional<xstd::SharedString> message_to_send(const TransientConversation& pending) {
  if (!pending.message_content) return std::nullopt;
  // Trimming serves the test only: "  hi " is returned with its spaces, while a text of spaces
  // alone gives none.
  if (xstd::string_utf::trim_white_space(pending.message_content->view()).empty()) return std::nullopt;
  return pending.message_content;
}

std::vector<thread::Attachment> attachment_paths(const TransientConversation& pending, App& app) {
  std::vector<thread::Attachment> out;
  // The paths are copied out, so the result outlasts the clearing of the list.
  for (const auto& file : pending.file_path_vec_entity.read(app)) out.push_back(thread::Attachment {file.read(app).path, 0});
  return out;
}

void clear_pending_message(const Entity<TextInputRenderer>& text_area, const Entity<AIChatWindowState>& window_state, App& app) {
  text_area.update(app, [](TextInputRenderer& r, auto& cx) {
    r.clear_text();
    cx.notify();
  });
  // The row count is kept in the window state, apart from the text, so clearing the text alone
  // wouldn't reset it.
  window_state.update(app, [](AIChatWindowState& s, auto& cx) {
    s.message_text_area_rows = 1;
    cx.notify();
  });
  auto pending = window_state.read(app).transient_conversation_entity;
  auto files = pending.read(app).file_path_vec_entity;
  files.update(app, [](loom::app::EntityList<models::conversation::AttachedFile>& items, auto& cx) {
    items.clear();
    // Listeners of the list follow its events, so the clearing is announced as well as done.
    cx.emit(loom::app::ListChangeEvent<models::conversation::AttachedFile>::cleared());
    cx.notify();
  });
  pending.update(app, [](TransientConversation& t, auto& cx) {
    t.message_content.reset();
    // is_temporary isn't reset here, as create_conversation_and_threads has already switched it
    // off.
    t.is_web_search_enabled = false;
    cx.notify();
  });
}

void show_started_conversation(const Entity<AIChatWindowState>& window_state, App& app) {
  const AIChatWindowState& state = window_state.read(app);
  state.transient_thread_entity.update(app, [](models::thread::TransientThread& t, auto& cx) {
    // Safe from the rows' point of view only because they were written from a copy of these
    // settings.
    t.reset_settings();
    cx.notify();
  });
  state.ai_chat_content_tab_entity.update(app, [](AIChatContentTab& t, auto& cx) {
    t.value = 2;
    cx.notify();
  });
}

void start_conversation(const Entity<TextInputRenderer>& text_area, const Entity<AIChatWindowState>& window_state,
                        const Entity<app::app_state::AppState>& app_state, App& app) {
  const AIChatWindowState& state = window_state.read(app);
  auto toaster = state.toaster_entity;
  // Checked before the model: with neither a message nor a model, only the message toast appears.
  auto text = message_to_send(state.transient_conversation_entity.read(app));
  if (!text) {
    xtoaster::show_toast(app, toaster, xstd::SharedString::from_static(kEnterMessageToast));
    return;
  }
  const auto& settings = state.transient_thread_entity.read(app).settings;
  // Both ids are needed. Past this check they can be dereferenced, as the log line below does.
  if (!settings.provider_id || !settings.model_id) {
    xtoaster::toast_please_select_model(app, toaster);
    return;
  }
  XLOG_DEBUG(kStartConversationTarget, "start_conversation, provider_id={}, model_id={}", settings.provider_id->view(), settings.model_id->view());
  // One thread, so the message goes to a single model.
  auto created = create_conversation_and_threads(app, window_state, 1);
  // Detached, as nobody waits for the outcome; finish_start reports a failed start itself.
  app.foreground_executor()
      .spawn(finish_start(app.to_async(), std::move(created), std::move(*text),
                          {text_area.downgrade(), window_state.downgrade(), app_state.downgrade(), toaster.downgrade()}))
      .detach();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::ai_chat_window_state
