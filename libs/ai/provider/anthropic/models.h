#pragma once
// The built-in Anthropic model catalogues (language). Each enumeration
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

namespace ai::provider::anthropic {

enum class AnthropicModel : std::uint8_t {
  ClaudeOpus4_6,
  ClaudeSonnet4_6,
  ClaudeOpus4_5_20251101,
  ClaudeOpus4_5,
  ClaudeSonnet4_5_20250929,
  ClaudeSonnet4_5,
  ClaudeHaiku4_5_20251001,
  ClaudeHaiku4_5,
  ClaudeOpus4_1_20250805,
  ClaudeOpus4_1,
  ClaudeOpus4_20250514,
  ClaudeOpus4_0,
  ClaudeSonnet4_20250514,
  ClaudeSonnet4_0,
  Claude3Haiku20240307,
};

}  // namespace ai::provider::anthropic

namespace ai::provider {

template <>
struct CatalogTraits<anthropic::AnthropicModel> {
  using Row = LanguageModelRow;
  static constexpr std::size_t size = 15;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::anthropic {

// Every AnthropicModel entry, in table order.
std::vector<ModelEntry> language_models();
inline xstd::Result<AnthropicModel> anthropic_model_from_str(std::string_view id) { return catalog_from_str<AnthropicModel>(id); }
inline std::string_view anthropic_model_id(AnthropicModel model) { return catalog_id(model); }
inline std::string anthropic_model_to_string(AnthropicModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::anthropic
