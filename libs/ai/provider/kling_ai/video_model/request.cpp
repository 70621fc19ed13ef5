/*
 * Describes how the Kling AI video request types map to JSON and turns a model id into the
 * endpoint that serves it. The record tables fix member names and order, while kling_endpoint
 * supplies the path and the model name that belongs in the body. The two halves meet in the
 * caller: the record put into KlingVideoRequest has to fit the kind that kling_endpoint returned,
 * since the body carries no tag naming its kind.
 */
#include "ai/provider/kling_ai/video_model/request.h"

#include "xjson/record.h"

namespace ai::provider::kling_ai::video_model {

// In these tables each pair gives the JSON spelling and then the enumerator's name, in declaration
// order. Fields without skip_if_none are written even at their defaults: a MotionControlRequest
// always carries its mode, "std" unless changed, whereas a TextToVideoRequest omits an unset one.
XJSON_ENUM(KlingMode, { "std", "Std" }, { "pro", "Pro" })
XJSON_ENUM(KlingSound, { "on", "On" }, { "off", "Off" })
XJSON_ENUM(KlingShotType, { "customize", "Customize" }, { "intelligence", "Intelligence" })
XJSON_ENUM(KlingCameraType, { "simple", "Simple" }, { "down_back", "DownBack" }, { "forward_up", "ForwardUp" },
           { "right_turn_forward", "RightTurnForward" }, { "left_turn_forward", "LeftTurnForward" })
XJSON_ENUM(KlingCharacterOrientation, { "image", "Image" }, { "video", "Video" })
XJSON_ENUM(KlingKeepOriginalSound, { "yes", "Yes" }, { "no", "No" })

XJSON_RECORD(CameraControlConfig, "CameraControlConfig", XJSON_FIELD(horizontal).skip_if_none(),
             XJSON_FIELD(vertical).skip_if_none(), XJSON_FIELD(pan).skip_if_none(), XJSON_FIELD(tilt).skip_if_none(),
             XJSON_FIELD(roll).skip_if_none(), XJSON_FIELD(zoom).skip_if_none())
XJSON_RECORD(CameraControl, "CameraControl", XJSON_FIELD(type), XJSON_FIELD(config).skip_if_none())
XJSON_RECORD(ShotPrompt, "ShotPrompt", XJSON_FIELD(index), XJSON_FIELD(prompt), XJSON_FIELD(duration))
XJSON_RECORD(VoiceRef, "VoiceRef", XJSON_FIELD(voice_id))
XJSON_RECORD(ElementRef, "ElementRef", XJSON_FIELD(element_id))
XJSON_RECORD(WatermarkInfo, "WatermarkInfo", XJSON_FIELD(enabled))
XJSON_RECORD(TrajectoryPoint, "TrajectoryPoint", XJSON_FIELD(x), XJSON_FIELD(y))
XJSON_RECORD(DynamicMask, "DynamicMask", XJSON_FIELD(mask), XJSON_FIELD(trajectories))

XJSON_RECORD(TextToVideoRequest, "TextToVideoRequest", XJSON_FIELD(model_name), XJSON_FIELD(prompt).skip_if_none(),
             XJSON_FIELD(negative_prompt).skip_if_none(), XJSON_FIELD(cfg_scale).skip_if_none(),
             XJSON_FIELD(mode).skip_if_none(), XJSON_FIELD(duration).skip_if_none(),
             XJSON_FIELD(aspect_ratio).skip_if_none(), XJSON_FIELD(sound).skip_if_none(),
             XJSON_FIELD(camera_control).skip_if_none(), XJSON_FIELD(multi_shot).skip_if_none(),
             XJSON_FIELD(shot_type).skip_if_none(), XJSON_FIELD(multi_prompt).skip_if_none(),
             XJSON_FIELD(voice_list).skip_if_none())

XJSON_RECORD(ImageToVideoRequest, "ImageToVideoRequest", XJSON_FIELD(model_name), XJSON_FIELD(prompt).skip_if_none(),
             XJSON_FIELD(image).skip_if_none(), XJSON_FIELD(image_tail).skip_if_none(),
             XJSON_FIELD(negative_prompt).skip_if_none(), XJSON_FIELD(cfg_scale).skip_if_none(),
             XJSON_FIELD(mode).skip_if_none(), XJSON_FIELD(duration).skip_if_none(), XJSON_FIELD(sound).skip_if_none(),
             XJSON_FIELD(camera_control).skip_if_none(), XJSON_FIELD(static_mask).skip_if_none(),
             XJSON_FIELD(dynamic_masks).skip_if_none(), XJSON_FIELD(multi_shot).skip_if_none(),
             XJSON_FIELD(shot_type).skip_if_none(), XJSON_FIELD(multi_prompt).skip_if_none(),
             XJSON_FIELD(element_list).skip_if_none(), XJSON_FIELD(voice_list).skip_if_none())

XJSON_RECORD(MotionControlRequest, "MotionControlRequest", XJSON_FIELD(model_name), XJSON_FIELD(video_url),
             XJSON_FIELD(character_orientation), XJSON_FIELD(mode), XJSON_FIELD(prompt).skip_if_none(),
             XJSON_FIELD(image_url).skip_if_none(), XJSON_FIELD(keep_original_sound).skip_if_none(),
             XJSON_FIELD(watermark_info).skip_if_none(), XJSON_FIELD(element_list).skip_if_none())

XJSON_UNTAGGED(KlingVideoRequest, "KlingVideoRequest", xjson::wraps("", "TextToVideo"),
               xjson::wraps("", "ImageToVideo"), xjson::wraps("", "MotionControl"))

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size test must come first; for a text shorter than the suffix the subtraction would wrap
  // and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string name_from_stem(std::string_view stem) {
  // Has to run before dots are replaced, or ".0" would no longer be found: "kling-v3.0" becomes
  // "kling-v3", not "kling-v3-0". Only an ending counts, so "kling-v1.6" keeps its digits and
  // becomes "kling-v1-6".
  if (ends_with(stem, ".0")) stem.remove_suffix(2);
  std::string name(stem);
  for (char& c : name)
    if (c == '.') c = '-';
  return name;
}

}  // namespace

// The returned path views a string literal and the name is an owned string, so the result does not
// depend on model_id staying alive.
KlingEndpoint kling_endpoint(std::string_view model_id) {
  struct Suffix {
    std::string_view text;
    KlingVideoKind kind;
    std::string_view path;
  };
  // No suffix here is the ending of another, so at most one can match and the order is free.
  constexpr Suffix kSuffixes[] = {
    { "-t2v", KlingVideoKind::TextToVideo, "/v1/videos/text2video" },
    { "-i2v", KlingVideoKind::ImageToVideo, "/v1/videos/image2video" },
    { "-motion-control", KlingVideoKind::MotionControl, "/v1/videos/motion-control" },
  };
  // Cuts the matched suffix and normalises the rest: "kling-v2.6-motion-control" loses 15
  // characters, leaving "kling-v2.6", which becomes "kling-v2-6".
  for (const Suffix& s : kSuffixes)
    if (ends_with(model_id, s.text))
      return { s.kind, s.path, name_from_stem(model_id.substr(0, model_id.size() - s.text.size())) };
  // An unrecognised ending is not an error; the whole id serves as the stem, so "kling-v3.0"
  // yields "kling-v3".
  return { KlingVideoKind::TextToVideo, "/v1/videos/text2video", name_from_stem(model_id) };
}

// Goes through kling_endpoint so that the name cannot drift from the one paired with the path.
std::string kling_model_name(std::string_view model_id) { return kling_endpoint(model_id).model_name; }

}  // namespace ai::provider::kling_ai::video_model
