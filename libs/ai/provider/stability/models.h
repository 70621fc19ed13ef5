#pragma once
// The built-in Stability model catalogues (image). Each enumeration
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

namespace ai::provider::stability {

enum class StabilityImageModel : std::uint8_t {
  Ultra,
  Core,
  Sd3,
};

}  // namespace ai::provider::stability

namespace ai::provider {

template <>
struct CatalogTraits<stability::StabilityImageModel> {
  using Row = MediaModelRow;
  static constexpr std::size_t size = 3;
  static constexpr MediaKind media_kind = MediaKind::Image;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::stability {

// Every StabilityImageModel entry, in table order.
std::vector<ModelEntry> image_models();
inline xstd::Result<StabilityImageModel> stability_image_model_from_str(std::string_view id) { return catalog_from_str<StabilityImageModel>(id); }
inline std::string_view stability_image_model_id(StabilityImageModel model) { return catalog_id(model); }
inline std::string stability_image_model_to_string(StabilityImageModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::stability
