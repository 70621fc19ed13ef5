#pragma once
// The built-in GitHub Copilot model catalogues (language). Each enumeration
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

namespace ai::provider::github_copilot {

enum class GithubCopilotModel : std::uint8_t {
  ClaudeSonnet4_5,
  ClaudeHaiku4_5,
  ClaudeOpus4_5,
  ClaudeOpus4_6,
  ClaudeOpus41,
  ClaudeSonnet4,
  Gemini2_5Pro,
  Gemini3FlashPreview,
  Gemini3ProPreview,
  Gpt4_1,
  Gpt4o,
  Gpt5,
  Gpt5Mini,
  Gpt5_1,
  Gpt5_1Codex,
  Gpt5_1CodexMax,
  Gpt5_1CodexMini,
  Gpt5_2,
  Gpt5_2Codex,
  GrokCodeFast1,
};

}  // namespace ai::provider::github_copilot

namespace ai::provider {

template <>
struct CatalogTraits<github_copilot::GithubCopilotModel> {
  using Row = LanguageModelRow;
  static constexpr std::size_t size = 20;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::github_copilot {

// Every GithubCopilotModel entry, in table order.
std::vector<ModelEntry> language_models();
inline xstd::Result<GithubCopilotModel> github_copilot_model_from_str(std::string_view id) { return catalog_from_str<GithubCopilotModel>(id); }
inline std::string_view github_copilot_model_id(GithubCopilotModel model) { return catalog_id(model); }
inline std::string github_copilot_model_to_string(GithubCopilotModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::github_copilot
