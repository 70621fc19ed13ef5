#pragma once
// ReplySaver: the saves of one streamed reply, made so that they never hold
// the stream back. The streaming stage offers the reply as it stands after
// each batch of events and goes on reading; the saver writes it on the
// runtime when a save is due, one save at a time. When a save ends, the
// next one takes the reply as it then stands: the newest wins, and none
// queue up. At the end the stage asks for the final save and awaits it.
//
//   ReplySaver saver({ pool, message_id, true, runtime_executor, relay.poke() });
//   saver.offer(snapshot);                        // after every batch, on the UI thread
//   auto saved = co_await saver.finish(final);    // the whole reply, written and awaited
//
// When a save is due (whole saves): the first at once; later ones at once
// when the reply has grown by at least 64 KiB and an eighth since the last
// save began (the size rule: bursts, in saves whose sizes grow
// geometrically), else a second after the last save began, whatever it
// grew. A crash so loses at most about a second of a reply, however long it
// streams; SQLite is handed about ten times the reply by the size rule, and
// at most the reply once a second while it streams slower than that.
//
// Every save writes the content and the token count (and, for a send, the
// provider's message id) in one transaction. The first failed save ends the
// saving: later offers are dropped, `failure()` holds the error and
// `on_failure` is called once, from the runtime. A saver dropped before
// `finish` (the reply was stopped) still saves the last offer, in the
// background, after any save in flight. Given the database's last writes,
// a saver holds them until its last save has ended; the quit's call to
// write now saves the last offer as a drop does, so it lands before the
// database closes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "ai/message_content.h"
#include "db/last_writes.h"
#include "scheduler/task.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"
#include "xstd/unique_function.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

// The reply as it stands: handles on the message's values, not copies of
// its text.
struct ReplySnapshot {
  std::optional<ai::Content> content;
  std::optional<std::int64_t> token_count;
  std::optional<xstd::SharedString> provider_message_id;
};

// The bytes of a content that a save's size is measured in.
std::size_t content_size(const std::optional<ai::Content>& content);

// The pacing of a reply's saves (see above), given what the last save
// began with (none before the first) and the reply's size now, for a reply
// that changed since: a save now, or one at a later instant if nothing else
// comes first.
struct SaveMark {
  std::size_t size { 0 };
  std::chrono::steady_clock::time_point at;
};
struct SaveDue {
  enum class Kind { Now, Later };
  Kind kind { Kind::Later };
  std::chrono::steady_clock::time_point at;
};
SaveDue save_due(const std::optional<SaveMark>& last, std::size_t size, std::chrono::steady_clock::time_point now);

struct ReplySaverOptions {
  xdb::sqlite::Pool pool;
  std::int64_t message_id { 0 };
  bool save_provider_message_id { true };
  // Where the saves are driven (the runtime).
  std::shared_ptr<scheduler::Executor> executor;
  xstd::UniqueFunction<void()> on_failure;
  // Held until the last save has ended.
  std::optional<db::LastWrites> last_writes;
};

class ReplySaver {
 public:
  // The pacing of the saves (see above).
  static constexpr std::size_t kBurstBytes = 64 * 1024;
  static constexpr std::size_t kGrowthDivisor = 8;
  static constexpr std::chrono::milliseconds kInterval { 1000 };

  struct State;

  explicit ReplySaver(ReplySaverOptions options);
  ReplySaver(const ReplySaver&) = delete;
  ReplySaver& operator=(const ReplySaver&) = delete;
  ~ReplySaver();

  void offer(ReplySnapshot snapshot);
  // Saves `snapshot` after any save in flight; yields that save's outcome,
  // or the failure that ended the saving before it.
  scheduler::Task<xstd::Result<void>> finish(ReplySnapshot snapshot);
  std::optional<xstd::Error> failure() const;

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
