/*
 * Runs database writes one at a time for each row, while different rows proceed independently.
 * queue_row_write puts a write in its row's queue and starts a drain if none is running; drain
 * hands one statement at a time to the runtime and sends its outcome to the waiters, which
 * await_outcome turns into the callers' results. The queues live in an application global reached
 * through the App, with no lock of their own.
 */
#include "windows/ai_chat_window/xhelper/row_write_queue.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "db/main_db.h"
#include "scheduler/oneshot.h"
#include "xruntime/xruntime.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::row_write_queue {

namespace {

using Outcome = xstd::Result<void>;

struct Waiting {
  RowWrite write;
  // Everyone whose value this write stores.
  std::vector<scheduler::Sender<Outcome>> waiters;
};

struct RowQueue {
  // Set when a drain starts and never cleared: the drain erases the whole entry once nothing
  // waits, and the next write makes a fresh one.
  bool running { false };
  std::deque<Waiting> waiting;
};

// The application global behind the queues.
struct RowWrites {
  std::map<RowKey, RowQueue> rows;
  std::uint64_t executed { 0 };
};

void enqueue(RowQueue& queue, RowWrite write, scheduler::Sender<Outcome> waiter) {
  std::vector<scheduler::Sender<Outcome>> waiters;
  // NOTE: only waiting writes are replaced; the running one stores on.
  auto replaced = [&](const Waiting& w) { return write.columns == kAllColumns || w.write.columns == write.columns; };
  // With writes of columns 1 and 2 waiting, a new write of 1 leaves 2 and then 1, and the older
  // caller of 1 gets the new write's outcome.
  for (auto it = queue.waiting.begin(); it != queue.waiting.end();) {
    if (!replaced(*it)) {
      ++it;
      continue;
    }
    for (auto& s : it->waiters) waiters.push_back(std::move(s));
    it = queue.waiting.erase(it);
  }
  waiters.push_back(std::move(waiter));
  queue.waiting.push_back(Waiting {std::move(write), std::move(waiters)});
}

// The row's writes in order until none waits.
scheduler::Task<void> drain(loom::app::AsyncApp app, RowKey key) {
  while (true) {
    std::optional<Waiting> next;
    std::optional<scheduler::Task<Outcome>> running;
    auto took = app.update([&](loom::app::App& cx) {
      auto& writes = cx.default_global<RowWrites>();
      auto found = writes.rows.find(key);
      if (found == writes.rows.end()) return;
      if (found->second.waiting.empty()) {
        // Checking and erasing happen in one update, so no write can be queued between them and be
        // left without a drain.
        writes.rows.erase(found);
        return;
      }
      next = std::move(found->second.waiting.front());
      found->second.waiting.pop_front();
      ++writes.executed;
      auto pool = db::main_db::pool(cx);
      auto statement = next->write.statement;
      running = xruntime::spawn_runtime(cx, [pool, statement]() mutable { return pool.run(statement); });
    });
    if (took.is_error() || !running) co_return;
    Outcome outcome = co_await std::move(*running);
    for (auto& waiter : next->waiters) waiter.send(outcome);
  }
}

scheduler::Task<Outcome> await_outcome(scheduler::Receiver<Outcome> rx) {
  std::optional<Outcome> outcome = co_await rx;
  // No outcome arrives when drain ends early and its waiters are destroyed unsent.
  if (!outcome) co_return xstd::Error("app was released");
  co_return std::move(*outcome);
}

}  // namespace

scheduler::Task<xstd::Result<void>> queue_row_write(loom::app::App& app, RowKey key, RowWrite write) {
  auto [tx, rx] = scheduler::oneshot<Outcome>();
  auto& writes = app.default_global<RowWrites>();
  RowQueue& queue = writes.rows[key];
  enqueue(queue, std::move(write), std::move(tx));
  if (!queue.running) {
    queue.running = true;
    app.foreground_executor().spawn(drain(app.to_async(), key)).detach();
  }
  return await_outcome(std::move(rx));
}

RowWriteCounts row_write_counts(loom::app::App& app) {
  const auto& writes = app.default_global<RowWrites>();
  RowWriteCounts counts;
  counts.executed = writes.executed;
  for (const auto& [key, queue] : writes.rows) counts.pending += queue.waiting.size() + (queue.running ? 1 : 0);
  return counts;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::row_write_queue
