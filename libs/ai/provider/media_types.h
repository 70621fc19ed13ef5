#pragma once
// The values that pass between the image and video requests of the provider
// layer and the conversation engine: what is asked for, what comes back, and
// the state of a video job.
//
//   ImageGenerationRequest request { "gpt-image-1", content, "1024x1024", 1 };
//   auto result = co_await request_image_generation(provider, std::move(request));
//
//   VideoTask task = CO_TRY(co_await request_video_generation(provider, video_request));
//   // task.id is the only handle for later status checks

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ai/message_content.h"
#include "xstd/shared_string.h"

namespace ai::provider {

struct ImageGenerationRequest {
  xstd::SharedString model_id;
  // The text is the prompt; Base64File parts are input images of OpenAI edits.
  Content content;
  // Always present; an empty text means no size (Replicate).
  xstd::SharedString size;
  std::int64_t n { 1 };
};

struct ImageGenerationResponse {
  // Left empty by image generation; the message update of the conversation
  // engine carries a token count here.
  std::optional<std::int64_t> token_count;
  std::optional<xstd::SharedString> provider_message_id;
  std::optional<Content> content;
};

struct VideoGenerationRequest {
  xstd::SharedString model_id;
  // The text is the prompt; the first RemoteFile part is the input image.
  Content content;
  std::optional<xstd::SharedString> seconds;
  std::optional<xstd::SharedString> size;
};

// The state of a video job.
struct AsyncStatus {
  struct Initial {
    bool operator==(const Initial&) const = default;
  };
  struct Awaiting {
    bool operator==(const Awaiting&) const = default;
  };
  struct Succeeded {
    bool operator==(const Succeeded&) const = default;
  };
  struct Errored {
    xstd::SharedString message;
    bool operator==(const Errored&) const = default;
  };
  std::variant<Initial, Awaiting, Succeeded, Errored> state;

  static AsyncStatus initial() { return { Initial {} }; }
  static AsyncStatus awaiting() { return { Awaiting {} }; }
  static AsyncStatus succeeded() { return { Succeeded {} }; }
  static AsyncStatus errored(xstd::SharedString message) { return { Errored { std::move(message) } }; }

  bool is_succeeded() const { return std::holds_alternative<Succeeded>(state); }
  const Errored* errored_state() const { return std::get_if<Errored>(&state); }
  bool operator==(const AsyncStatus&) const = default;

  // "Initial", "Awaiting", "Succeeded", "Errored(\"message\")".
  std::string debug() const;
};

// One answer about a video job.
struct VideoTask {
  xstd::SharedString id;
  // Filled only by the status check.
  std::optional<xstd::SharedString> video_url;
  std::optional<AsyncStatus> async_status;
  bool operator==(const VideoTask&) const = default;
};

// "succeeded" gives Succeeded; "failed" or "canceled" Errored with
// `error_message`, or "Video request error" without one; any other text
// Awaiting. Exact, case-sensitive comparison.
AsyncStatus video_job_status(std::string_view status, std::optional<xstd::SharedString> error_message);

// "None" or "Some(<debug>)".
std::string optional_status_debug(const std::optional<AsyncStatus>& status);

}  // namespace ai::provider
