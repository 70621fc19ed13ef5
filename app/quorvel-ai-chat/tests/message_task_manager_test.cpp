/*
 * Checks that a manager of message tasks owns each task through a versioned key and destroys the
 * task when it is removed or replaced. A counter shared with each coroutine frame rises as that
 * frame goes, and the manually driven executor is run until idle before the counter is read.
 */
#include "windows/ai_chat_window/message_task_manager.h"

#include <gtest/gtest.h>

#include "scheduler/manual_executor.h"

namespace {

using namespace quorvel_ai_chat::windows::ai_chat_window;

// A started task that records when its frame goes (cancelled).
scheduler::Task<void> tracked(std::shared_ptr<int> drops) {
  // Lives in the coroutine frame, which stays suspended below, so the count rises only when the
  // frame is destroyed.
  struct OnDrop {
    std::shared_ptr<int> drops;
    ~OnDrop() { ++*drops; }
  } guard {std::move(drops)};
  co_await std::suspend_always {};
}

scheduler::Task<void> started(scheduler::ManualExecutor& executor, std::shared_ptr<int> drops) {
  auto task = scheduler::spawn(executor, tracked(std::move(drops)));
  executor.run_until_idle();
  return task;
}

TEST(MessageTaskManager, StopDropsTheStoredTaskAndFreesTheKey) {
  scheduler::ManualExecutor executor;
  MessageTaskManager manager;
  auto drops = std::make_shared<int>(0);
  MessageTaskKey key = manager.reserve_key();
  manager.bind_message(7, key);
  manager.store_task(key, started(executor, drops));
  executor.run_until_idle();
  EXPECT_TRUE(manager.has_task(key));
  EXPECT_EQ(*drops, 0);
  EXPECT_TRUE(manager.remove_message(7));
  executor.run_until_idle();
  EXPECT_EQ(*drops, 1);
  EXPECT_FALSE(manager.remove_message(7));
  // The slot comes back with a new version; the old key is outdated.
  MessageTaskKey next = manager.reserve_key();
  EXPECT_EQ(next.index, key.index);
  EXPECT_NE(next.version, key.version);
  // The outdated key must not reach the slot's new holder: the task is dropped instead of stored,
  // taking the count from 1 to 2.
  manager.store_task(key, started(executor, drops));
  executor.run_until_idle();
  EXPECT_FALSE(manager.has_task(key));
  EXPECT_EQ(*drops, 2);
}

TEST(MessageTaskManager, AStoredTaskIsReplacedAndRebindingKeepsTheEarlierTask) {
  scheduler::ManualExecutor executor;
  MessageTaskManager manager;
  auto drops = std::make_shared<int>(0);
  MessageTaskKey first = manager.reserve_key();
  manager.store_task(first, started(executor, drops));
  manager.store_task(first, started(executor, drops));
  executor.run_until_idle();
  EXPECT_EQ(*drops, 1);
  manager.bind_message(3, first);
  MessageTaskKey second = manager.reserve_key();
  EXPECT_NE(second.index, first.index);
  // Rebinding moves only the message's link. The second key never got a task, so the count of 1 is
  // the first's.
  manager.bind_message(3, second);
  EXPECT_EQ(manager.key_of(3), second);
  EXPECT_TRUE(manager.has_task(first));
  EXPECT_EQ(manager.task_count(), 1u);
}

}  // namespace
