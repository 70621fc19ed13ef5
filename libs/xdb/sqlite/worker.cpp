#include "xdb/sqlite/worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace xdb::sqlite {

struct Worker::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping { false };
  std::thread::id thread_id;
};

std::unique_ptr<Worker> Worker::start(ConnectOptions options, OpenCallback on_open) {
  auto state = std::make_shared<State>();
  std::unique_ptr<Worker> worker(new Worker(state));
  // NOTE: the thread holds its own reference to the state, so a worker that
  // is destroyed on its own thread (detached) never leaves it dangling.
  worker->m_thread = std::thread([state, options = std::move(options), on_open = std::move(on_open)]() mutable {
    {
      std::lock_guard lock(state->mutex);
      state->thread_id = std::this_thread::get_id();
    }
    auto opened = Connection::open(options);
    std::optional<Connection> conn;
    if (opened.ok()) {
      conn.emplace(std::move(opened).value());
      on_open(xstd::ok());
    } else {
      on_open(std::move(opened).error());
    }
    on_open = {};
    for (;;) {
      Job job;
      {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        if (state->jobs.empty()) break;
        job = std::move(state->jobs.front());
        state->jobs.pop_front();
      }
      if (conn) job(*conn);
      // A job that did not run is dropped here, which fails its completion.
    }
    conn.reset();  // closes the handle on this thread
  });
  {
    // Both sides record the id, so it is known on either thread at once.
    std::lock_guard lock(state->mutex);
    state->thread_id = worker->m_thread.get_id();
  }
  return worker;
}

Worker::Worker(std::shared_ptr<State> state) : m_state(std::move(state)) {}

Worker::~Worker() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
  }
  m_state->wake.notify_all();
  if (!m_thread.joinable()) return;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
  } else {
    m_thread.join();
  }
}

void Worker::post(Job job) {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->jobs.push_back(std::move(job));
  }
  m_state->wake.notify_one();
}

bool Worker::is_current_thread() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->thread_id == std::this_thread::get_id();
}

}  // namespace xdb::sqlite
