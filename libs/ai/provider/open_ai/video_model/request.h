#pragma once
// The OpenAI videos API creation request: {"prompt", "model", "seconds",
// "size"}, the last two only when the input names an allowed value.
//
//   auto body = video_request("a boat", "sora-2-pro", "8", "1280x720");
//   xjson::to_json(body);  // {"prompt":"a boat","model":"sora-2-pro","seconds":"8","size":"1280x720"}

#include <cstdint>
#include <optional>
#include <string_view>

#include "ai/provider/open_ai/models.h"
#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::open_ai::video_model {

enum class VideoSeconds : std::uint8_t { Four, Eight, Twelve };
XJSON_DECLARE_ENUM(VideoSeconds);
enum class VideoSize : std::uint8_t { Portrait720p, Landscape720p, Portrait1024, Landscape1024 };
XJSON_DECLARE_ENUM(VideoSize);

struct Request {
  xstd::SharedString prompt;
  // The OpenAIVideoModel id.
  xstd::SharedString model;
  std::optional<VideoSeconds> seconds;
  std::optional<VideoSize> size;
  bool operator==(const Request&) const = default;
};
XJSON_DECLARE_RECORD(Request);

// The model of an id; any id outside the table is "sora-2".
OpenAIVideoModel video_model_from_id(std::string_view model_id);
std::optional<VideoSeconds> video_seconds_from_text(std::optional<std::string_view> seconds);
std::optional<VideoSize> video_size_from_text(std::optional<std::string_view> size);

}  // namespace ai::provider::open_ai::video_model
