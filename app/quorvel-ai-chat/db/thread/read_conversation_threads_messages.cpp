/*
 * Turns a conversation id into Thread values by going back and forth between the runtime, where
 * the SQL runs on a pooled connection, and the app, where entities are made. The thread rows come
 * first because their ids select the messages. Each Thread is built around an empty MessageList
 * entity, and its messages are put into that list later through the same handle. An error at any
 * stage ends the task, and no threads are returned.
 */
#include "db/thread/read_conversation_threads_messages.h"

#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "db/main_db.h"
#include "db/message/read_messages.h"
#include "db/thread/iden.h"
#include "loom/app/entity_list.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::db::thread {

using namespace xdb::query;
using loom::app::App;
using loom::app::Entity;
using models::message::Message;
using models::thread::MessageList;
using models::thread::Thread;

// Ascending ids together with the limit keep the oldest rows: of twelve threads, the ten with the
// lowest ids are returned.
xstd::Result<std::vector<ThreadRow>> read_thread_rows_on(xdb::sqlite::Connection& conn, std::int64_t conversation_id) {
  auto rows = TRY(conn.fetch_all(
      Query::select()
          .columns({ThreadIden::Id, ThreadIden::ConversationId, ThreadIden::ProviderId, ThreadIden::ModelId,
                    ThreadIden::MessageContextLimit, ThreadIden::SystemPrompt, ThreadIden::ReasoningEffort,
                    ThreadIden::OutputTokenLimit, ThreadIden::Temperature, ThreadIden::PresencePenalty,
                    ThreadIden::FrequencyPenalty, ThreadIden::TopP, ThreadIden::TopK})
          .from(ThreadIden::Table)
          .and_where(Expr::col(ThreadIden::Table, ThreadIden::ConversationId).eq(conversation_id))
          // NOTE: the order the threads were made in, which is the order they are shown.
          .order_by(ThreadIden::Id, Order::Asc)
          .limit(kThreadsReadLimit)
          .build()));
  std::vector<ThreadRow> threads;
  threads.reserve(rows.size());
  for (const auto& r : rows) threads.push_back(thread_row_from_row(r));
  return threads;
}

scheduler::Task<xstd::Result<std::vector<Thread>>> read_conversation_threads_messages(App& app, std::int64_t conversation_id) {
  auto pool = main_db::pool(app);
  loom::app::AsyncApp async = app.to_async();
  // Stage 1, on the runtime.
  auto rows_task = xruntime::spawn_runtime(app, [pool, conversation_id]() mutable {
    return pool.run([conversation_id](xdb::sqlite::Connection& conn) { return read_thread_rows_on(conn, conversation_id); });
  });
  // The lambda captures nothing and takes all it needs as parameters: the closure is a temporary
  // that is gone once this statement ends, while the parameters live in the coroutine's frame
  // across each co_await. A capture would dangle after the first suspension.
  return [](loom::app::AsyncApp app, xdb::sqlite::Pool pool, std::int64_t conversation_id,
            scheduler::Task<xstd::Result<std::vector<ThreadRow>>> rows_task) -> scheduler::Task<xstd::Result<std::vector<Thread>>> {
    auto rows_read = co_await std::move(rows_task);
    std::vector<ThreadRow> rows = CO_TRY(std::move(rows_read));
    XLOG_DEBUG(kReadThreadsTarget, "conversation_id={}, rows.len={}", conversation_id, rows.size());
    // Stage 2: the values and their empty lists.
    auto made = app.update([&](App& cx) {
      std::vector<Thread> out;
      out.reserve(rows.size());
      for (auto& row : rows) {
        out.push_back(Thread {std::move(row), cx.new_entity<MessageList>([](auto&) { return MessageList {}; })});
      }
      return out;
    });
    std::vector<Thread> threads = CO_TRY(std::move(made));
    std::vector<std::int64_t> thread_ids;
    thread_ids.reserve(threads.size());
    for (const auto& t : threads) thread_ids.push_back(t.id());
    XLOG_DEBUG(kReadThreadsTarget, "thread_ids={}", thread_ids);
    // Stage 3, on the runtime: one statement for every thread.
    auto messages_started = app.update([&](App& cx) {
      // Pool and ids are captured by value, so the job owns what it reads on the runtime.
      return xruntime::spawn_runtime(cx, [pool, thread_ids]() mutable {
        return pool.run([thread_ids](xdb::sqlite::Connection& conn) { return message::read_messages_by_thread_ids(conn, thread_ids); });
      });
    });
    auto messages_task = CO_TRY(std::move(messages_started));
    auto messages_read = co_await std::move(messages_task);
    std::vector<Message> messages = CO_TRY(std::move(messages_read));
    // Stage 4: the message entities, each thread's in the order read.
    std::vector<std::vector<Message>> own(threads.size());
    // Maps a thread id to its index, shared by threads and own. With threads 4 and 9, a message of
    // thread 9 goes to own[1], and the single pass over messages keeps their order within each
    // thread.
    std::unordered_map<std::int64_t, std::size_t> slot;
    for (std::size_t i = 0; i < threads.size(); ++i) slot.emplace(threads[i].id(), i);
    for (auto& m : messages) {
      if (auto it = slot.find(m.thread_id); it != slot.end()) own[it->second].push_back(std::move(m));
    }
    messages.clear();
    auto filled = app.update([&](App& cx) {
      for (std::size_t i = 0; i < threads.size(); ++i) {
        // A thread without messages is rebuilt from an empty vector and notified too.
        loom::app::rebuild_entity_list(cx, threads[i].message_vec_entity, std::move(own[i]));
        cx.notify(threads[i].message_vec_entity.entity_id());
      }
    });
    CO_TRY(std::move(filled));
    co_return threads;
  }(std::move(async), std::move(pool), conversation_id, std::move(rows_task));
}

}  // namespace quorvel_ai_chat::db::thread
