#pragma once
// The built-in Kling AI model catalogues (video). Each enumeration
// follows its table order; formatting a variant writes its model id. The
// rows live in models.cpp, in the order of the enumerators.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/catalog.h"
#include "ai/provider/model_entry.h"
#include "xstd/result.h"

namespace ai::provider::kling_ai {

enum class KlingAIVideoModel : std::uint8_t {
  KlingV1T2v,
  KlingV1_6T2v,
  KlingV2MasterT2v,
  KlingV2_1MasterT2v,
  KlingV2_5TurboT2v,
  KlingV2_6T2v,
  KlingV3_0T2v,
  KlingV1I2v,
  KlingV1_5I2v,
  KlingV1_6I2v,
  KlingV2MasterI2v,
  KlingV2_1I2v,
  KlingV2_1MasterI2v,
  KlingV2_5TurboI2v,
  KlingV2_6I2v,
  KlingV3_0I2v,
  KlingV2_6MotionControl,
  KlingV3_0MotionControl,
};

}  // namespace ai::provider::kling_ai

namespace ai::provider {

template <>
struct CatalogTraits<kling_ai::KlingAIVideoModel> {
  using Row = MediaModelRow;
  static constexpr std::size_t size = 18;
  static constexpr MediaKind media_kind = MediaKind::Video;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::kling_ai {

// Every KlingAIVideoModel entry, in table order.
std::vector<ModelEntry> video_models();
inline xstd::Result<KlingAIVideoModel> kling_ai_video_model_from_str(std::string_view id) { return catalog_from_str<KlingAIVideoModel>(id); }
inline std::string_view kling_ai_video_model_id(KlingAIVideoModel model) { return catalog_id(model); }
inline std::string kling_ai_video_model_to_string(KlingAIVideoModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::kling_ai
