#pragma once
// The built-in Vercel model catalogues (language). Each enumeration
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

namespace ai::provider::vercel {

enum class VercelModel : std::uint8_t {
  VZeroOnePointFiveLarge,
  VZeroOnePointFiveMedium,
};

}  // namespace ai::provider::vercel

namespace ai::provider {

template <>
struct CatalogTraits<vercel::VercelModel> {
  using Row = LanguageModelRow;
  static constexpr std::size_t size = 2;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::vercel {

// Every VercelModel entry, in table order.
std::vector<ModelEntry> language_models();
inline xstd::Result<VercelModel> vercel_model_from_str(std::string_view id) { return catalog_from_str<VercelModel>(id); }
inline std::string_view vercel_model_id(VercelModel model) { return catalog_id(model); }
inline std::string vercel_model_to_string(VercelModel model) { return std::string(catalog_id(model)); }

// The model name the chat endpoint expects ("v0-1.5-lg", "v0-1.5-md"); the
// catalogue id of a Vercel model is its variant name.
inline std::string_view vercel_model_api_name(VercelModel model) { return catalog_display_name(model); }

}  // namespace ai::provider::vercel
