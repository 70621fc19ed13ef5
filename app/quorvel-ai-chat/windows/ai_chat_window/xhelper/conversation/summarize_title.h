#pragma once
// Title summarising: a new conversation is named by its first thread's
// model from that thread's first reply. Started by the language road once
// the reply has ended; the request and the write run on the runtime, the
// name reaches the conversation and its sidebar preview on the UI thread.
// Every failure leaves the name as it was, silently.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/provider/provider.h"
#include "app/app_state/app_state.h"
#include "app/xhelper/xai/language_model/request_from_message.h"
#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/conversation/conversation.h"
#include "models/conversation_preview.h"
#include "scheduler/task.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

inline constexpr std::string_view kSummarizeTitlePrompt =
    "Summarize title with max 5 words without punctuation, without new lines, do not use markdown.";

// What a send started by a new conversation hands its language roads, held
// weakly while the roads and the title's request wait: the application may
// quit, or the window close, meanwhile.
struct TitleTarget {
  loom::app::WeakEntity<models::conversation::Conversation> conversation;
  loom::app::WeakEntity<loom::app::EntityList<models::ConversationPreview>> previews;
  loom::app::WeakEntity<app::app_state::AppState> app_state;
};

// How much of the reply the title is asked from: its opening names it, and
// a reply of megabytes would only pass the model's context.
inline constexpr std::size_t kTitleReplyBytes = 16 * 1024;
// A title is a few words: an answer that runs on past this is none, and is
// not read on.
inline constexpr std::size_t kTitleBytes = 1024;

// The request: one user message, the prompt, a line feed and the reply's
// text (its first kTitleReplyBytes, no character cut).
app::xhelper::xai::language_model::LanguageModelRequest title_request(xstd::SharedString model_id,
                                                                      std::string_view reply_text);

// On the runtime: the model's answer as a clean name (xstd::string_utf::
// clean_name: no line feeds, no control characters or direction overrides,
// trimmed), stored as the conversation's name. Error items of the stream
// are skipped; a stream that gave nothing but errors fails with its last
// one, and one that gave no name at all fails too: nothing is stored. An
// answer past kTitleBytes fails with "the title is longer than 1 KiB" as
// soon as it passes, which drops its transfer.
scheduler::Task<xstd::Result<std::string>> summarize_conversation_name(
    app::xhelper::xai::language_model::LanguageModelRequest request, ai::provider::Provider provider,
    xdb::sqlite::Pool pool, std::int64_t conversation_id);

// On the UI thread, after the road of `thread_id` ended: names the
// conversation when that thread is its first and its last message has text
// from a language model. Returns at once; the work goes on detached.
void start_title_summarising(loom::app::App& app, const TitleTarget& target, std::int64_t thread_id,
                             xdb::sqlite::Pool pool);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
