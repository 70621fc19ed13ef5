#pragma once
// The Kling AI video request bodies: text to video, image to video and
// motion control, each written as one compact JSON object with its members
// in table order and every unset optional member left out (never null).
//
//   TextToVideoRequest body { .model_name = "kling-v2-6", .prompt = "a boat" };
//   xjson::to_json(KlingVideoRequest(body));  // {"model_name":"kling-v2-6","prompt":"a boat"}
//
// The model id chooses the kind and path ("-t2v", "-i2v", "-motion-control";
// any other id is text to video) and gives the model name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xjson/codec.h"
#include "xstd/shared_string.h"

namespace ai::provider::kling_ai::video_model {

enum class KlingMode : std::uint8_t { Std, Pro };
XJSON_DECLARE_ENUM(KlingMode);
enum class KlingSound : std::uint8_t { On, Off };
XJSON_DECLARE_ENUM(KlingSound);
enum class KlingShotType : std::uint8_t { Customize, Intelligence };
XJSON_DECLARE_ENUM(KlingShotType);
enum class KlingCameraType : std::uint8_t { Simple, DownBack, ForwardUp, RightTurnForward, LeftTurnForward };
XJSON_DECLARE_ENUM(KlingCameraType);
enum class KlingCharacterOrientation : std::uint8_t { Image, Video };
XJSON_DECLARE_ENUM(KlingCharacterOrientation);
enum class KlingKeepOriginalSound : std::uint8_t { Yes, No };
XJSON_DECLARE_ENUM(KlingKeepOriginalSound);

struct CameraControlConfig {
  std::optional<double> horizontal;
  std::optional<double> vertical;
  std::optional<double> pan;
  std::optional<double> tilt;
  std::optional<double> roll;
  std::optional<double> zoom;
  bool operator==(const CameraControlConfig&) const = default;
};
XJSON_DECLARE_RECORD(CameraControlConfig);

struct CameraControl {
  KlingCameraType type { KlingCameraType::Simple };
  std::optional<CameraControlConfig> config;
  bool operator==(const CameraControl&) const = default;
};
XJSON_DECLARE_RECORD(CameraControl);

struct ShotPrompt {
  std::int64_t index { 0 };
  std::string prompt;
  std::string duration;
  bool operator==(const ShotPrompt&) const = default;
};
XJSON_DECLARE_RECORD(ShotPrompt);

struct VoiceRef {
  std::string voice_id;
  bool operator==(const VoiceRef&) const = default;
};
XJSON_DECLARE_RECORD(VoiceRef);

struct ElementRef {
  std::int64_t element_id { 0 };
  bool operator==(const ElementRef&) const = default;
};
XJSON_DECLARE_RECORD(ElementRef);

struct WatermarkInfo {
  bool enabled { false };
  bool operator==(const WatermarkInfo&) const = default;
};
XJSON_DECLARE_RECORD(WatermarkInfo);

struct TrajectoryPoint {
  double x { 0 };
  double y { 0 };
  bool operator==(const TrajectoryPoint&) const = default;
};
XJSON_DECLARE_RECORD(TrajectoryPoint);

struct DynamicMask {
  std::string mask;
  std::vector<TrajectoryPoint> trajectories;
  bool operator==(const DynamicMask&) const = default;
};
XJSON_DECLARE_RECORD(DynamicMask);

struct TextToVideoRequest {
  std::string model_name;
  std::optional<std::string> prompt;
  std::optional<std::string> negative_prompt;
  std::optional<double> cfg_scale;
  std::optional<KlingMode> mode;
  std::optional<std::string> duration;
  std::optional<std::string> aspect_ratio;
  std::optional<KlingSound> sound;
  std::optional<CameraControl> camera_control;
  std::optional<bool> multi_shot;
  std::optional<KlingShotType> shot_type;
  std::optional<std::vector<ShotPrompt>> multi_prompt;
  std::optional<std::vector<VoiceRef>> voice_list;
  bool operator==(const TextToVideoRequest&) const = default;
};
XJSON_DECLARE_RECORD(TextToVideoRequest);

struct ImageToVideoRequest {
  std::string model_name;
  std::optional<std::string> prompt;
  std::optional<std::string> image;
  std::optional<std::string> image_tail;
  std::optional<std::string> negative_prompt;
  std::optional<double> cfg_scale;
  std::optional<KlingMode> mode;
  std::optional<std::string> duration;
  std::optional<KlingSound> sound;
  std::optional<CameraControl> camera_control;
  std::optional<std::string> static_mask;
  std::optional<std::vector<DynamicMask>> dynamic_masks;
  std::optional<bool> multi_shot;
  std::optional<KlingShotType> shot_type;
  std::optional<std::vector<ShotPrompt>> multi_prompt;
  std::optional<std::vector<ElementRef>> element_list;
  std::optional<std::vector<VoiceRef>> voice_list;
  bool operator==(const ImageToVideoRequest&) const = default;
};
XJSON_DECLARE_RECORD(ImageToVideoRequest);

struct MotionControlRequest {
  std::string model_name;
  std::string video_url;
  KlingCharacterOrientation character_orientation { KlingCharacterOrientation::Image };
  KlingMode mode { KlingMode::Std };
  std::optional<std::string> prompt;
  std::optional<std::string> image_url;
  std::optional<KlingKeepOriginalSound> keep_original_sound;
  std::optional<WatermarkInfo> watermark_info;
  std::optional<std::vector<ElementRef>> element_list;
  bool operator==(const MotionControlRequest&) const = default;
};
XJSON_DECLARE_RECORD(MotionControlRequest);

// Only the held record is written; the kind chooses the path.
struct KlingVideoRequest : std::variant<TextToVideoRequest, ImageToVideoRequest, MotionControlRequest> {
  using variant::variant;
};
XJSON_DECLARE(KlingVideoRequest);

enum class KlingVideoKind : std::uint8_t { TextToVideo, ImageToVideo, MotionControl };

struct KlingEndpoint {
  KlingVideoKind kind { KlingVideoKind::TextToVideo };
  // "/v1/videos/text2video", "/v1/videos/image2video", "/v1/videos/motion-control".
  std::string_view path;
  // The model id without its kind suffix, a final ".0" and with "." as "-".
  std::string model_name;
};
KlingEndpoint kling_endpoint(std::string_view model_id);

// The model name alone: "kling-v2.6-t2v" -> "kling-v2-6", "kling-v3.0-i2v" -> "kling-v3".
std::string kling_model_name(std::string_view model_id);

}  // namespace ai::provider::kling_ai::video_model
