/*
 * Writes the newest snapshot of a growing reply through at most one save loop and one armed timer.
 * Offers, the finish and the last-offer save all change one mutex-guarded State, ask State::next
 * what is due, set the matching flag under that same lock, and spawn the work only after releasing
 * it. The loop then repeats until nothing is due, while the timer merely looks again later. Both
 * background tasks share ownership of the State, so they can outlive the saver.
 */
#include "windows/ai_chat_window/xhelper/conversation/reply_saver.h"

#include <mutex>
#include <utility>

#include "db/message/update_message.h"
#include "scheduler/timer.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

using Clock = std::chrono::steady_clock;

// A measure for pacing, not the stored size. Example: a 100-byte text part and a file part with a
// 20-byte path give 32 + 100 + 32 + 20 = 184.
std::size_t content_size(const std::optional<ai::Content>& content) {
  if (!content) return 0;
  if (const auto* text = content->text()) return text->size();
  // Small fixed costs for what is not text: the part's tag and names.
  constexpr std::size_t kPartBytes = 32;
  std::size_t size = 0;
  for (const auto& part : *content->parts()) {
    size += kPartBytes;
    if (const auto* t = std::get_if<ai::TextPart>(&part)) size += t->text.size();
    if (const auto* l = std::get_if<ai::LinkPart>(&part)) size += l->link.url.size() + l->link.content.size();
    if (const auto* f = std::get_if<ai::FilePart>(&part)) size += f->file.path.size();
  }
  return size;
}

SaveDue save_due(const std::optional<SaveMark>& last, std::size_t size, Clock::time_point now) {
  // The shrink test also protects the unsigned subtraction below, which would wrap to a huge
  // growth.
  if (!last || size < last->size) return { SaveDue::Kind::Now, now };
  const std::size_t grown = size - last->size;
  // Both limits must be met. After a save at 1 MiB an eighth is 128 KiB, so 64 KiB more waits for
  // the clock; up to 512 KiB the 64 KiB floor decides.
  if (grown >= ReplySaver::kBurstBytes && grown >= last->size / ReplySaver::kGrowthDivisor) return { SaveDue::Kind::Now, now };
  // Past the size rule, time: what came is saved a second after the last save began.
  const auto at = last->at + ReplySaver::kInterval;
  if (now >= at) return { SaveDue::Kind::Now, now };
  return { SaveDue::Kind::Later, at };
}

struct ReplySaver::State {
  explicit State(ReplySaverOptions o) : options(std::move(o)) {}

  ReplySaverOptions options;
  std::mutex mutex;
  ReplySnapshot latest;
  std::size_t latest_size { 0 };
  // Goes up with each accepted snapshot; equal to saved_version means there is nothing new to
  // write, as before the first offer.
  std::uint64_t latest_version { 0 };
  // Of the last save begun.
  std::uint64_t saved_version { 0 };
  // Size and start time of that save, the base for save_due.
  std::optional<SaveMark> saved;
  bool running { false };  // a save loop is on the runtime
  bool timer_armed { false };
  bool final_asked { false };
  // Once set it stays, and no further save starts.
  std::optional<xstd::Error> failure;
  // Set by a suspended finish, taken by the save loop when it ends.
  scheduler::Waker finish_waiter;

  enum class Next { Nothing, Save, Timer };

  // What the reply needs now; under the lock, and only when no loop runs.
  Next next(Clock::time_point now, Clock::duration& wait) const {
    // The order matters: a failure outranks everything, and a final request skips the pacing but
    // still writes nothing when the newest version is already saved.
    if (failure || latest_version == saved_version) return Next::Nothing;
    if (final_asked) return Next::Save;
    const SaveDue due = save_due(saved, latest_size, now);
    if (due.kind == SaveDue::Kind::Now) return Next::Save;
    wait = due.at - now;
    return Next::Timer;
  }
  bool finished() const { return final_asked && !running && (failure || latest_version == saved_version); }
  // Under the lock, whenever the saving may have ended.
  void let_go_when_finished() {
    if (finished()) last_write.release();
  }
  db::LastWrites::Hold last_write;
};

namespace {

using State = ReplySaver::State;

// The commit is reached only when each update succeeded; an error returns before it.
xstd::Result<void> save_reply(xdb::sqlite::Connection& conn, std::int64_t id, const ReplySnapshot& reply, bool with_id) {
  auto tx = TRY(conn.begin());
  TRY(db::message::update_message_content(conn, id, reply.content, reply.token_count));
  if (with_id) TRY(db::message::update_message_provider_message_id(conn, id, reply.provider_message_id));
  return tx.commit();
}

void start(const std::shared_ptr<State>& state, State::Next next, Clock::duration wait);

// Saves the newest reply until nothing more is due; then wakes a waiting
// finish. One loop at a time (State::running).
scheduler::Task<void> save_loop(std::shared_ptr<State> state) {
  for (;;) {
    ReplySnapshot reply;
    bool stop = false;
    State::Next after = State::Next::Nothing;
    Clock::duration wait {};
    scheduler::Waker finished;
    {
      std::lock_guard lock(state->mutex);
      const auto now = Clock::now();
      State::Next next = state->next(now, wait);
      if (next != State::Next::Save) {
        stop = true;
        // Cleared under the same lock that found nothing due. An offer arriving later then sees no
        // loop and starts its own; with a gap between the two steps it could be left unsaved.
        state->running = false;
        // Moved out here but woken after the lock is released, because the resumed finish takes
        // the same mutex.
        if (state->finished()) finished = std::move(state->finish_waiter);
        state->let_go_when_finished();
        // A timer armed before this loop began may still be pending, and one is enough.
        if (next == State::Next::Timer && !state->timer_armed) {
          state->timer_armed = true;
          after = next;
        }
      } else {
        reply = state->latest;
        // Marked when the save begins, not when it ends: a snapshot offered during the write gets
        // a higher version and is picked up on the next round.
        state->saved_version = state->latest_version;
        state->saved = SaveMark { state->latest_size, now };
      }
    }
    if (stop) {
      finished.wake_and_reset();
      if (after == State::Next::Timer) start(state, after, wait);
      co_return;
    }
    auto pending = state->options.pool.run(
        [id = state->options.message_id, reply = std::move(reply), with_id = state->options.save_provider_message_id](
            xdb::sqlite::Connection& conn) { return save_reply(conn, id, reply, with_id); });
    // Awaited without the lock, so offers go on while the database writes.
    auto saved = co_await pending;
    if (saved.is_error()) {
      xstd::UniqueFunction<void()> on_failure;
      {
        std::lock_guard lock(state->mutex);
        // The loop is not left here: the next round sees the failure, clears running and wakes the
        // finish.
        state->failure = std::move(saved).error();
        on_failure = std::move(state->options.on_failure);
      }
      // Called outside the lock, so the callback may itself ask the saver for its failure.
      if (on_failure) on_failure();
    }
  }
}

// Looks again once the interval has passed.
scheduler::Task<void> after_interval(std::shared_ptr<State> state, Clock::duration wait) {
  co_await scheduler::timer(*state->options.executor, std::chrono::duration_cast<std::chrono::nanoseconds>(wait));
  State::Next next = State::Next::Nothing;
  Clock::duration again {};
  {
    std::lock_guard lock(state->mutex);
    state->timer_armed = false;
    // The running loop looks again when it ends, and can arm a new timer because the flag was just
    // cleared.
    if (state->running) co_return;
    next = state->next(Clock::now(), again);
    if (next == State::Next::Save) state->running = true;
    // A burst save may have moved the due time. With a save at 0 ms and a burst save at 400 ms, a
    // timer firing at 1000 ms finds newer text due at 1400 ms and waits 400 ms more.
    if (next == State::Next::Timer) state->timer_armed = true;
    state->let_go_when_finished();
  }
  start(state, next, again);
}

// Spawns what `next` asked for; State::running or timer_armed is set already.
void start(const std::shared_ptr<State>& state, State::Next next, Clock::duration wait) {
  if (next == State::Next::Save) scheduler::spawn(*state->options.executor, save_loop(state)).detach();
  if (next == State::Next::Timer) scheduler::spawn(*state->options.executor, after_interval(state, wait)).detach();
}

// Takes the reply, then decides under the same lock whether to start a loop or a timer.
void update(const std::shared_ptr<State>& state, ReplySnapshot snapshot, bool final) {
  State::Next next = State::Next::Nothing;
  Clock::duration wait {};
  {
    std::lock_guard lock(state->mutex);
    // Once the last save is asked for, nothing later is offered to it.
    if (state->final_asked && !final) return;
    // Set even after a failure, since finished() needs it before a finish can return.
    if (final) state->final_asked = true;
    if (state->failure) {
      state->let_go_when_finished();
      return;
    }
    // Measured before the snapshot is moved away on the next line.
    state->latest_size = content_size(snapshot.content);
    state->latest = std::move(snapshot);
    ++state->latest_version;
    // The running loop will find the new version itself.
    if (state->running) return;
    next = state->next(Clock::now(), wait);
    if (next == State::Next::Save) state->running = true;
    if (next == State::Next::Timer) {
      if (state->timer_armed) return;
      state->timer_armed = true;
    }
  }
  start(state, next, wait);
}

class FinishAwaiter {
 public:
  explicit FinishAwaiter(State& state) : m_state(state) {}
  bool await_ready() const {
    std::lock_guard lock(m_state.mutex);
    return m_state.finished();
  }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    scheduler::Waker waker = handle.promise().waker();
    std::lock_guard lock(m_state.mutex);
    // Checked again under the lock, as the last save may have ended since await_ready; suspending
    // then would leave nobody to wake this coroutine. Returning false resumes it at once.
    if (m_state.finished()) return false;
    m_state.finish_waiter = std::move(waker);
    return true;
  }
  void await_resume() const {}

 private:
  State& m_state;
};

// Stopped, or the quit: the last offer is saved, after a save in flight.
void save_last_offer(const std::shared_ptr<State>& state) {
  State::Next next = State::Next::Nothing;
  Clock::duration wait {};
  {
    std::lock_guard lock(state->mutex);
    // After a finish, or a second call, there is nothing to add, so destroying a finished saver
    // does no work.
    if (state->final_asked) return;
    state->final_asked = true;
    // The loop sees final_asked on its next look and writes the last offer without pacing.
    if (state->running) return;
    next = state->next(Clock::now(), wait);
    if (next == State::Next::Save) state->running = true;
    state->let_go_when_finished();
  }
  start(state, next, wait);
}

}  // namespace

ReplySaver::ReplySaver(ReplySaverOptions options) : m_state(std::make_shared<State>(std::move(options))) {
  if (!m_state->options.last_writes) return;
  // The hold is kept inside the State, so a strong pointer in its callback would form a cycle and
  // the State would never be freed.
  auto hold = m_state->options.last_writes->hold([weak = std::weak_ptr<State>(m_state)] {
    if (auto state = weak.lock()) save_last_offer(state);
  });
  std::lock_guard lock(m_state->mutex);
  m_state->last_write = std::move(hold);
}

ReplySaver::~ReplySaver() { save_last_offer(m_state); }

void ReplySaver::offer(ReplySnapshot snapshot) { update(m_state, std::move(snapshot), false); }

// The coroutine uses the saver after suspending, so the saver must outlive the returned task.
scheduler::Task<xstd::Result<void>> ReplySaver::finish(ReplySnapshot snapshot) {
  update(m_state, std::move(snapshot), true);
  co_await FinishAwaiter(*m_state);
  std::lock_guard lock(m_state->mutex);
  if (m_state->failure) co_return *m_state->failure;
  co_return xstd::ok();
}

std::optional<xstd::Error> ReplySaver::failure() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->failure;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
