/*
 * Holds the Vercel model rows and exposes them through the traits that the generic catalogue
 * functions read.
 */
#include "ai/provider/vercel/models.h"

#include <array>

namespace ai::provider {

namespace {

constexpr std::array<LanguageModelRow, CatalogTraits<vercel::VercelModel>::size> kVercelModelRows {{
    {"VZeroOnePointFiveLarge", "VZeroOnePointFiveLarge", "v0-1.5-lg", 512000, false, false, modality_bits::Text, modality_bits::Text},
    {"VZeroOnePointFiveMedium", "VZeroOnePointFiveMedium", "v0-1.5-md", 128000, false, false, modality_bits::Text, modality_bits::Text},
}};
// Missing rows would sit value-initialised at the end, so an empty last id reveals them; a surplus
// row fails to compile anyway.
static_assert(!kVercelModelRows.back().id.empty(), "every row is filled");

}  // namespace

std::span<const LanguageModelRow> CatalogTraits<vercel::VercelModel>::rows() { return kVercelModelRows; }

std::vector<ModelEntry> vercel::language_models() { return catalog_list<vercel::VercelModel>(); }

}  // namespace ai::provider
