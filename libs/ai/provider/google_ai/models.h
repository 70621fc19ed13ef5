#pragma once
// The built-in Google AI model catalogues (language). Each enumeration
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

namespace ai::provider::google_ai {

enum class GoogleAIModel : std::uint8_t {
  Gemini3_1ProPreview,
  Gemini3_1ProPreviewCustomtools,
  Gemini3_1FlashImagePreview,
  Gemini3_1FlashLitePreview,
  Gemini3ProPreview,
  Gemini3FlashPreview,
  Gemini3ProImagePreview,
  Gemini2_5Pro,
  Gemini2_5Flash,
  Gemini2_5FlashLite,
  Gemini2_5FlashLitePreview09_2025,
  Gemini2_5FlashImage,
  Gemini2_5ComputerUsePreview10_2025,
  Gemini2_0Flash,
  Gemini2_0Flash001,
  Gemini2_0FlashLite,
  Gemini2_0FlashLite001,
  Gemini2_0FlashExpImageGeneration,
  GeminiProLatest,
  GeminiFlashLatest,
  GeminiFlashLiteLatest,
  DeepResearchProPreview12_2025,
  NanoBananaProPreview,
  Aqa,
  GeminiRoboticsEr1_5Preview,
  Gemma3_1bIt,
  Gemma3_4bIt,
  Gemma3nE4bIt,
  Gemma3nE2bIt,
  Gemma3_12bIt,
  Gemma3_27bIt,
};

}  // namespace ai::provider::google_ai

namespace ai::provider {

template <>
struct CatalogTraits<google_ai::GoogleAIModel> {
  using Row = LanguageModelRow;
  static constexpr std::size_t size = 31;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::google_ai {

// Every GoogleAIModel entry, in table order.
std::vector<ModelEntry> language_models();
inline xstd::Result<GoogleAIModel> google_ai_model_from_str(std::string_view id) { return catalog_from_str<GoogleAIModel>(id); }
inline std::string_view google_ai_model_id(GoogleAIModel model) { return catalog_id(model); }
inline std::string google_ai_model_to_string(GoogleAIModel model) { return std::string(catalog_id(model)); }

// The kinds of output a model gives: Text and Image for the four
// image-generating models, Text alone for every other.
std::vector<Modality> google_ai_model_output_modalities(GoogleAIModel model);

}  // namespace ai::provider::google_ai
