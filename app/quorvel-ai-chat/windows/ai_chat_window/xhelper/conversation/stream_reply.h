#pragma once
// stream_reply: a language model's reply streamed into its assistant
// message. The body is read and decoded on the runtime (EventRelay); the UI
// thread takes the decoded events in batches, stores an event's generated
// files (on the runtime), applies the events to the message (found by id
// once; its text grows in place) and offers the reply to its saves
// (ReplySaver), which run beside the stream and never hold it. At the end,
// after an error event too, the final save is made and awaited. A send and
// a regeneration both stream this way; only a send saves the provider's
// message id.
//
//   auto streamed = co_await stream_reply(target, assistant_message_id, std::move(stream_result));
//
// A request that failed (the stream result is an error) shows its text in a
// toast that stays and is not an error of the stream; an error event, a
// file that cannot be stored, a refused save or a released application is.
// Dropping the task (Stop generation) ends the reading and still saves the
// reply as it was shown; the quit saves it so too, before the database
// closes (db::LastWrites).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/xhelper/xai/language_model/request_stream_task.h"
#include "http-client/http_client.h"
#include "loom/app/app.h"
#include "models/thread/thread.h"
#include "scheduler/task.h"
#include "windows/xtoaster/xtoaster.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

// The thread and the toaster are held weakly while the reply streams: the
// application may quit, or the window close, meanwhile.
struct ReplyStreamTarget {
  loom::app::WeakApp app;
  loom::app::WeakEntity<models::thread::Thread> thread;
  loom::app::WeakEntity<xtoaster::Toaster> toaster;
  xdb::sqlite::Pool pool;
  std::shared_ptr<http_client::HttpClient> http_client;
  std::filesystem::path files_dir;
  // The log target of the road.
  std::string_view log_target;
  bool save_provider_message_id { true };
};

// True when the reply was streamed to its end; false when the request had
// failed and its toast was shown.
scheduler::Task<xstd::Result<bool>> stream_reply(ReplyStreamTarget target, std::int64_t message_id,
                                                 app::xhelper::xai::language_model::StreamResult stream);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
