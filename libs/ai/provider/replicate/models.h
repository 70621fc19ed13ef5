/*
 * Ties two enumerations of Replicate models to the shared catalogue templates. Each CatalogTraits
 * specialization supplies the row type, the row count, the media kind and access to the rows, and
 * the inline helpers then forward to catalog_from_str and catalog_id for their own enumeration.
 * The specializations stand before the helpers because C++ requires a specialization to be
 * declared before a use that would instantiate the primary template.
 */
#pragma once
// The built-in Replicate model catalogues (image, video). Each enumeration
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

namespace ai::provider::replicate {

// Adding a model takes three matching edits: an enumerator here, a larger size in the traits below
// and a row at the same position in the table.
enum class ReplicateImageModel : std::uint8_t {
  BlackForestLabsFlux1_1Pro,
  BlackForestLabsFlux1_1ProUltra,
  BlackForestLabsFluxDev,
  BlackForestLabsFluxPro,
  BlackForestLabsFluxSchnell,
  BlackForestLabsFluxFillPro,
  BlackForestLabsFluxFillDev,
  BlackForestLabsFlux2Pro,
  BlackForestLabsFlux2Dev,
  BytedanceSdxlLightning4step,
  FofrAuraFlow,
  FofrLatentConsistencyModel,
  FofrRealvisxlV3MultiControlnetLora,
  FofrSdxlEmoji,
  FofrSdxlMultiControlnetLora,
  IdeogramAiIdeogramV2,
  IdeogramAiIdeogramV2Turbo,
  LucatacoDreamshaperXlTurbo,
  LucatacoOpenDalleV1_1,
  LucatacoRealvisxlV2_0,
  LucatacoRealvisxl2Lcm,
  LumaPhoton,
  LumaPhotonFlash,
  NvidiaSana,
  PlaygroundaiPlaygroundV2_5_1024pxAesthetic,
  RecraftAiRecraftV3,
  RecraftAiRecraftV3Svg,
  StabilityAiStableDiffusion3_5Large,
  StabilityAiStableDiffusion3_5LargeTurbo,
  StabilityAiStableDiffusion3_5Medium,
  TstramerMaterialDiffusion,
};

enum class ReplicateVideoModel : std::uint8_t {
  MinimaxVideo01,
  MinimaxVideo01Versioned,
  StabilityAiStableVideoDiffusion,
};

}  // namespace ai::provider::replicate

namespace ai::provider {

template <>
struct CatalogTraits<replicate::ReplicateImageModel> {
  using Row = MediaModelRow;
  // Written by hand: the enumerators run from 0 to 30, so the count is 31. It does not follow the
  // enumeration by itself.
  static constexpr std::size_t size = 31;
  static constexpr MediaKind media_kind = MediaKind::Image;
  static std::span<const Row> rows();
};

template <>
struct CatalogTraits<replicate::ReplicateVideoModel> {
  using Row = MediaModelRow;
  // Enumerators 0 to 2, so 3 rows.
  static constexpr std::size_t size = 3;
  static constexpr MediaKind media_kind = MediaKind::Video;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::replicate {

// Every ReplicateImageModel entry, in table order.
std::vector<ModelEntry> image_models();
inline xstd::Result<ReplicateImageModel> replicate_image_model_from_str(std::string_view id) { return catalog_from_str<ReplicateImageModel>(id); }
inline std::string_view replicate_image_model_id(ReplicateImageModel model) { return catalog_id(model); }
// Copies the id into a string the caller owns, where replicate_image_model_id gives only a view.
inline std::string replicate_image_model_to_string(ReplicateImageModel model) { return std::string(catalog_id(model)); }

// Every ReplicateVideoModel entry, in table order.
std::vector<ModelEntry> video_models();
inline xstd::Result<ReplicateVideoModel> replicate_video_model_from_str(std::string_view id) { return catalog_from_str<ReplicateVideoModel>(id); }
inline std::string_view replicate_video_model_id(ReplicateVideoModel model) { return catalog_id(model); }
inline std::string replicate_video_model_to_string(ReplicateVideoModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::replicate
