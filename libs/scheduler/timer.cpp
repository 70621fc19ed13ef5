#include "scheduler/timer.h"

namespace scheduler {

namespace {
// Never runs: the task is cancelled at once, so its delayed run only drops
// the frame, and with it the sender, which completes the timer.
Task<void> hold_until_dropped(Sender<Unit> sender) {
  (void)sender;
  co_return;
}
}  // namespace

Timer timer(Executor& executor, std::chrono::nanoseconds delay) {
  if (delay.count() <= 0) return Timer();
  auto [sender, receiver] = oneshot<Unit>();
  Task<void> task = spawn_task_after(executor, delay.count(), hold_until_dropped(std::move(sender)));
  (void)task;  // dropped here: cancelled while its delayed run is pending
  return Timer(std::move(receiver));
}

}  // namespace scheduler
