#pragma once
// request_video_generation: starts one video job at the thread's provider
// (OpenAI, xAI, Replicate, Kling AI) and returns the provider's job id,
// with the first status when the provider gives one. The job is then
// followed with poll_video_generation (see video_job.h).
//
//   VideoGenerationRequest request { "sora-2", content, "8", "1280x720" };
//   auto started = co_await request_video_generation(provider, std::move(request));
//   VideoTask task = CO_TRY(std::move(started));
//
// Every other provider fails at once with "<name> does not support video
// request". A missing key fails before anything is sent.

#include <string>

#include "ai/provider/kling_ai/video_model/request.h"
#include "ai/provider/media_types.h"
#include "ai/provider/provider.h"
#include "http-client/request.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider {

scheduler::Task<xstd::Result<VideoTask>> request_video_generation(Provider provider, VideoGenerationRequest request);

// The request bodies, as sent.
std::string open_ai_video_body(const VideoGenerationRequest& request);
std::string x_ai_video_body(const VideoGenerationRequest& request);
std::string replicate_video_body(const VideoGenerationRequest& request);
// The Kling AI body of a text-to-video or image-to-video model; fails for a
// motion-control model.
xstd::Result<kling_ai::video_model::KlingVideoRequest> kling_video_request(const VideoGenerationRequest& request);

}  // namespace ai::provider
