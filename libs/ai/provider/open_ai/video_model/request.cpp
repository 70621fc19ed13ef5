/*
 * Narrows free text to the values the video request allows and maps that request to JSON. Unknown
 * input is handled in two ways: a model id falls back to a default, while seconds and size become
 * nullopt, which skip_if_none then leaves out of the body.
 */
#include "ai/provider/open_ai/video_model/request.h"

#include "xjson/record.h"

namespace ai::provider::open_ai::video_model {

XJSON_ENUM(VideoSeconds, { "4", "Four" }, { "8", "Eight" }, { "12", "Twelve" })
XJSON_ENUM(VideoSize, { "720x1280", "Portrait720p" }, { "1280x720", "Landscape720p" }, { "1024x1792", "Portrait1024" },
           { "1792x1024", "Landscape1024" })


XJSON_RECORD(Request, "Request", XJSON_FIELD(prompt), XJSON_FIELD(model),
             XJSON_FIELD(seconds).skip_if_none(), XJSON_FIELD(size).skip_if_none())

OpenAIVideoModel video_model_from_id(std::string_view model_id) {
  auto model = open_ai_video_model_from_str(model_id);
  return model ? *model : OpenAIVideoModel::SoraTwo;
}

// The match is exact: "8" gives Eight, while "08", "8s" and "5" give nullopt, just as absent input
// does.
std::optional<VideoSeconds> video_seconds_from_text(std::optional<std::string_view> seconds) {
  if (!seconds) return std::nullopt;
  if (*seconds == "4") return VideoSeconds::Four;
  if (*seconds == "8") return VideoSeconds::Eight;
  if (*seconds == "12") return VideoSeconds::Twelve;
  return std::nullopt;
}

// These strings repeat the VideoSize table above, so a new size has to be added in both places.
std::optional<VideoSize> video_size_from_text(std::optional<std::string_view> size) {
  if (!size) return std::nullopt;
  if (*size == "720x1280") return VideoSize::Portrait720p;
  if (*size == "1280x720") return VideoSize::Landscape720p;
  if (*size == "1024x1792") return VideoSize::Portrait1024;
  if (*size == "1792x1024") return VideoSize::Landscape1024;
  return std::nullopt;
}

}  // namespace ai::provider::open_ai::video_model
