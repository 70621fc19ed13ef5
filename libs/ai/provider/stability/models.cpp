/*
 * Holds the table behind the Stability image enumeration and exposes it through CatalogTraits,
 * from which catalog_list makes the entries.
 */
#include "ai/provider/stability/models.h"

#include <array>

namespace ai::provider {

namespace {

constexpr std::array<MediaModelRow, CatalogTraits<stability::StabilityImageModel>::size> kStabilityImageModelRows {{
    {"Ultra", "ultra", "Stable Image Ultra",
     "",
     modality_bits::Text, modality_bits::Image},
    {"Core", "core", "Stable Image Core",
     "",
     modality_bits::Text, modality_bits::Image},
    {"Sd3", "sd3", "Stable Diffusion 3.5",
     "",
     modality_bits::Text, modality_bits::Image},
}};
// Missing rows would be value-initialized, so a size raised without a new row leaves the last id
// empty and stops the build here.
static_assert(!kStabilityImageModelRows.back().id.empty(), "every row is filled");

}  // namespace

std::span<const MediaModelRow> CatalogTraits<stability::StabilityImageModel>::rows() { return kStabilityImageModelRows; }

std::vector<ModelEntry> stability::image_models() { return catalog_list<stability::StabilityImageModel>(); }

}  // namespace ai::provider
