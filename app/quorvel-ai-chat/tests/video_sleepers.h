#pragma once
// Sleepers for the video roads' tests, so that no test waits: one that
// records each wait and returns at once, and one that never wakes (its wait
// ends only when its task is dropped).

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "ai/provider/video_job.h"
#include "scheduler/oneshot.h"

namespace test_fixtures {

class CountingSleeper final : public ai::provider::Sleeper {
 public:
  scheduler::Task<void> sleep(std::chrono::milliseconds duration) override {
    {
      std::lock_guard lock(m_mutex);
      m_waits.push_back(duration);
    }
    co_return;
  }
  std::vector<std::chrono::milliseconds> waits() const {
    std::lock_guard lock(m_mutex);
    return m_waits;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::chrono::milliseconds> m_waits;
};

class HoldingSleeper final : public ai::provider::Sleeper {
 public:
  scheduler::Task<void> sleep(std::chrono::milliseconds) override {
    auto [tx, rx] = scheduler::oneshot<int>();
    {
      std::lock_guard lock(m_mutex);
      m_senders.push_back(std::move(tx));
    }
    waiting = true;
    co_await rx;
  }
  std::atomic<bool> waiting { false };

 private:
  std::mutex m_mutex;
  std::vector<scheduler::Sender<int>> m_senders;
};

}  // namespace test_fixtures
