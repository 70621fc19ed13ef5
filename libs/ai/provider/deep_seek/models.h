#pragma once
// The built-in DeepSeek model catalogues (language). Each enumeration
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

namespace ai::provider::deep_seek {

enum class DeepSeekModel : std::uint8_t {
  DeepSeekChat,
  DeepSeekReasoner,
};

}  // namespace ai::provider::deep_seek

namespace ai::provider {

template <>
struct CatalogTraits<deep_seek::DeepSeekModel> {
  using Row = LanguageModelRow;
  static constexpr std::size_t size = 2;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::deep_seek {

// Every DeepSeekModel entry, in table order.
std::vector<ModelEntry> language_models();
inline xstd::Result<DeepSeekModel> deep_seek_model_from_str(std::string_view id) { return catalog_from_str<DeepSeekModel>(id); }
inline std::string_view deep_seek_model_id(DeepSeekModel model) { return catalog_id(model); }
inline std::string deep_seek_model_to_string(DeepSeekModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::deep_seek
