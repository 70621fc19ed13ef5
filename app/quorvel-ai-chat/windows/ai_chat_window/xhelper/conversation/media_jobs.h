#pragma once
// The generation jobs of the image and video roads, shared by a send and a
// regeneration. Each runs on the runtime, touches no entity, and ends with
// the reply's new content, its files already in the files folder.
//
//   auto done = co_await image_generation_job(provider, request, client, files_dir);
//   auto video = co_await video_generation_job(provider, request, files_dir, clock, kTarget);
//
// A video job is followed every `clock.polling.interval` up to
// `clock.polling.attempts` times; the waits go through `clock.sleeper`, so
// tests never wait.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ai/message_content.h"
#include "ai/provider/media_types.h"
#include "ai/provider/provider.h"
#include "ai/provider/video_job.h"
#include "http-client/http_client.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation {

struct MediaJobResult {
  // None when the provider answered without content (images only).
  std::optional<ai::Content> content;
  // The provider's message id (images), or the video task id.
  std::optional<xstd::SharedString> provider_message_id;
};

struct VideoClock {
  std::shared_ptr<ai::provider::Sleeper> sleeper;
  ai::provider::VideoPolling polling;
};

// The sleeper and cadence of the send settings; without a sleeper there,
// the runtime's timers.
VideoClock video_clock(const loom::app::App& app);

// The image request of both image roads: one image of 1024x1024.
ai::provider::ImageGenerationRequest image_request(xstd::SharedString model_id, ai::Content content);
// The video request of both video roads: the provider's own duration and size.
ai::provider::VideoGenerationRequest video_request(xstd::SharedString model_id, ai::Content content);

// "Request { model_id: …, content: …, n: 1, size: \"1024x1024\" }"
std::string image_request_debug(const ai::provider::ImageGenerationRequest& request);
// "Request { model_id: …, content: …, duration: None, aspect_ratio: None }"
std::string video_request_debug(const ai::provider::VideoGenerationRequest& request);

// The images asked for and stored. An image that cannot be stored fails
// the job with its error and leaves no file.
scheduler::Task<xstd::Result<MediaJobResult>> image_generation_job(ai::provider::Provider provider,
                                                                   ai::provider::ImageGenerationRequest request,
                                                                   std::shared_ptr<http_client::HttpClient> client,
                                                                   std::filesystem::path files_dir);

// The job started, followed to its end and its video downloaded into one
// File part; log lines go under `target`.
scheduler::Task<xstd::Result<MediaJobResult>> video_generation_job(ai::provider::Provider provider,
                                                                   ai::provider::VideoGenerationRequest request,
                                                                   std::filesystem::path files_dir, VideoClock clock,
                                                                   std::string_view target,
                                                                   std::int64_t assistant_message_id);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation
