/*
 * Runs the cursor's blink as a chain of timed tasks, with one pending task kept in the shared
 * state. A restart shows the cursor solid and schedules the first step; each step flips the
 * visibility and schedules the next until the parent loses focus or is disabled. The epoch ties a
 * step to the schedule that made it.
 */
#include "text/text_cursor/text_cursor_like.h"

#include <utility>

#include "loom/app/app.h"
#include "xlog/xlog.h"

namespace text::text_cursor {

namespace {

constexpr const char* kTarget = "text::text_cursor::text_cursor_like";

// Holds the state weakly, so a pending timer does not keep a discarded cursor alive. The arguments
// are taken by value because the coroutine outlives the call that starts it.
loom::executor::Task<void> wait_then_step(std::weak_ptr<TextCursorState> weak, loom::entity::EntityId owner,
                                          std::uint64_t epoch, std::chrono::milliseconds delay, bool ends_solid,
                                          loom::app::AsyncApp cx) {
  co_await cx.background_executor().timer(delay);
  auto state = weak.lock();
  if (!state) co_return;
  // Must come before the step, which would otherwise take the solid branch and end the blink
  // before it began.
  if (ends_solid) state->is_solid = false;
  auto done = cx.update([&](loom::app::App& app) { blink_step(state, owner, epoch, app); });
  if (!done) XLOG_ERROR(kTarget, "{}", done.error().display_chain());
}

// Schedules the step for `epoch` after `delay`; the new task replaces the
// pending one. A step runs inside the task it replaces, which must finish
// rather than be destroyed under itself.
void schedule(const std::shared_ptr<TextCursorState>& state, loom::entity::EntityId owner, std::uint64_t epoch,
              std::chrono::milliseconds delay, bool from_step, loom::app::App& app) {
  std::weak_ptr<TextCursorState> weak = state;
  // Only the wait begun by a restart ends the solid period; waits between blinks leave the flag
  // alone.
  bool ends_solid = !from_step;
  auto task = app.spawn([weak, owner, epoch, delay, ends_solid](loom::app::AsyncApp cx) {
    return wait_then_step(weak, owner, epoch, delay, ends_solid, cx);
  });
  // On a restart the old task is not detached, so it goes away with this local and its step is
  // dropped.
  auto old = std::exchange(state->blink_task, std::move(task));
  if (old && from_step) old->detach();
}

}  // namespace

void restart_blink(const std::shared_ptr<TextCursorState>& state, loom::entity::EntityId owner, loom::app::App& app) {
  state->is_visible = true;
  state->is_solid = true;
  app.notify(owner);
  std::uint64_t epoch = ++state->state_epoch;
  schedule(state, owner, epoch, kSolidPeriod, false, app);
}

void blink_step(const std::shared_ptr<TextCursorState>& state, loom::entity::EntityId owner, std::uint64_t epoch,
                loom::app::App& app) {
  XLOG_DEBUG(kTarget, "epoch={}, state_epoch={}, is_solid={}, is_parent_focused={}, is_parent_disabled={}", epoch,
             state->state_epoch, state->is_solid, state->is_parent_focused, state->is_parent_disabled);
  // A restart has raised the epoch since this step was scheduled, so the newer chain decides.
  if (epoch != state->state_epoch) return;
  bool stop = state->is_parent_disabled || !state->is_parent_focused;
  // Nothing is scheduled on this path, so blinking resumes only through restart_blink.
  if (state->is_solid || stop) {
    state->is_visible = !stop;
    return;
  }
  state->is_visible = !state->is_visible;
  app.notify(owner);
  // The new number goes to the next step and makes any repeat of this one stale.
  std::uint64_t next = ++state->state_epoch;
  schedule(state, owner, next, kBlinkPhase, true, app);
}

}  // namespace text::text_cursor
