#pragma once
// Following a video job to its end: the status check of each provider, the
// polling cadence (a wait, then a check; at most 120 times, 5 seconds
// apart) and the download of the finished video into the files folder.
//
//   TimerSleeper sleeper(runtime_executor);
//   auto done = co_await follow_video_job(provider, model_id, task.id, sleeper);
//   VideoTask finished = CO_TRY(std::move(done));   // Succeeded with its video_url
//   auto file = co_await download_video_file(*finished.video_url, provider, files_dir);
//
// The wait goes through a Sleeper, so that tests shorten the clock instead
// of waiting ten minutes.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "ai/message_content.h"
#include "ai/provider/media_types.h"
#include "ai/provider/provider.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace scheduler {
class Executor;
}

namespace ai::provider {

// Waits between status checks.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual scheduler::Task<void> sleep(std::chrono::milliseconds duration) = 0;
};

// Real waits on an executor's timers.
class TimerSleeper final : public Sleeper {
 public:
  explicit TimerSleeper(scheduler::Executor& executor) : m_executor(executor) {}
  scheduler::Task<void> sleep(std::chrono::milliseconds duration) override;

 private:
  scheduler::Executor& m_executor;
};

struct VideoPolling {
  std::size_t attempts { 120 };
  std::chrono::milliseconds interval { std::chrono::seconds(5) };
};

// One status check. OpenAI: GET <base>/v1/videos/<id>; xAI: GET
// <base>/v1/videos/<id>; Replicate: GET <base>/predictions/<id>; Kling AI:
// GET <base><the model's creation path>/<id>, with a fresh token. Any other
// provider fails with "<name> does not support check video generation".
scheduler::Task<xstd::Result<VideoTask>> poll_video_generation(Provider provider, xstd::SharedString model_id,
                                                               xstd::SharedString task_id);

// Waits, checks, and repeats until the job ends: the last answer when it
// Succeeded with a video URL; "Empty video_url, video_task_id=<id>" for a
// success without one; the Errored message; a failed check's error; or
// "Request video timed out, video_task_id=<id>" after the last attempt.
scheduler::Task<xstd::Result<VideoTask>> follow_video_job(Provider provider, xstd::SharedString model_id,
                                                          xstd::SharedString task_id, Sleeper& sleeper,
                                                          VideoPolling polling = {});

// GET of the finished video (OpenAI's with the provider's key) into a new
// file in `files_dir`, of at most kMaxVideoDownloadBytes.
scheduler::Task<xstd::Result<File>> download_video_file(xstd::SharedString video_url, Provider provider,
                                                        std::filesystem::path files_dir);

}  // namespace ai::provider
