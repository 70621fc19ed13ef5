#pragma once
// request_image_generation: one user message becomes generated images. One
// request goes to the image API of the thread's provider (OpenAI, with an
// edit variant when the message carries images; xAI; Hugging Face;
// Stability; Replicate); the images come back as content parts: base64
// images, remote URLs, or the bytes of an answer body. Nothing is stored
// here: compute_response_content turns those parts into files.
//
//   ImageGenerationRequest request { "gpt-image-1", content, "1024x1024", 1 };
//   auto result = co_await request_image_generation(provider, std::move(request));
//   ImageGenerationResponse response = CO_TRY(std::move(result));
//
// Every other provider fails at once with "<name> does not support image
// request". A missing key fails before anything is sent.

#include "ai/provider/media_types.h"
#include "ai/provider/provider.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider {

scheduler::Task<xstd::Result<ImageGenerationResponse>> request_image_generation(Provider provider,
                                                                                ImageGenerationRequest request);

}  // namespace ai::provider
