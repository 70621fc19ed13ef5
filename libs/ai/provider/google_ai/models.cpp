/*
 * Holds the table of built-in Google AI language models and the few functions that read it.
 * CatalogTraits ties the enumeration to the table: its rows() hands out the array, and the generic
 * catalogue helpers, given the enumeration type, list the models or find one model's row. An
 * enumerator and its row are paired by position, so the enumeration, the size in CatalogTraits and
 * the array have to change together. Nothing here is altered at run time.
 */
#include "ai/provider/google_ai/models.h"

#include <array>

namespace ai::provider {

namespace {

// Row n belongs to enumerator n: Gemini2_5FlashImage is number 11 counting from zero, and so is
// the "gemini-2.5-flash-image" row. The first string is the enumerator's name without underscores,
// so Gemma3_1bIt becomes "Gemma31bIt" and Gemma3_12bIt becomes "Gemma312bIt"; the second is the
// model id. The last two columns are sets of modality bits joined with |, the final one being the
// output. "aqa" is the only row whose first set is Text alone. A row beyond the declared size does
// not compile, but two swapped rows do, and each model would then get the other's data.
constexpr std::array<LanguageModelRow, CatalogTraits<google_ai::GoogleAIModel>::size> kGoogleAIModelRows {{
    {"Gemini31ProPreview", "gemini-3.1-pro-preview", "Gemini 3.1 Pro Preview", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini31ProPreviewCustomtools", "gemini-3.1-pro-preview-customtools", "Gemini 3.1 Pro Preview Customtools", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini31FlashImagePreview", "gemini-3.1-flash-image-preview", "Gemini 3.1 Flash Image Preview", 1048576, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Gemini31FlashLitePreview", "gemini-3.1-flash-lite-preview", "Gemini 3.1 Flash Lite Preview", 1048576, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini3ProPreview", "gemini-3-pro-preview", "Gemini 3 Pro Preview", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini3FlashPreview", "gemini-3-flash-preview", "Gemini 3 Flash Preview", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini3ProImagePreview", "gemini-3-pro-image-preview", "Gemini 3 Pro Image Preview", 65536, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Gemini25Pro", "gemini-2.5-pro", "Gemini 2.5 Pro", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini25Flash", "gemini-2.5-flash", "Gemini 2.5 Flash", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini25FlashLite", "gemini-2.5-flash-lite", "Gemini 2.5 Flash Lite", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini25FlashLitePreview092025", "gemini-2.5-flash-lite-preview-09-2025", "Gemini 2.5 Flash Lite Preview 09-2025", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini25FlashImage", "gemini-2.5-flash-image", "Gemini 2.5 Flash Image", 8192, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Gemini25ComputerUsePreview102025", "gemini-2.5-computer-use-preview-10-2025", "Gemini 2.5 Computer Use Preview 10-2025", 1048576, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini20Flash", "gemini-2.0-flash", "Gemini 2.0 Flash", 1048576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini20Flash001", "gemini-2.0-flash-001", "Gemini 2.0 Flash 001", 1048576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini20FlashLite", "gemini-2.0-flash-lite", "Gemini 2.0 Flash-Lite", 1048576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini20FlashLite001", "gemini-2.0-flash-lite-001", "Gemini 2.0 Flash-Lite 001", 1048576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini20FlashExpImageGeneration", "gemini-2.0-flash-exp-image-generation", "Gemini 2.0 Flash Exp Image Generation", 8192, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"GeminiProLatest", "gemini-pro-latest", "Gemini Pro (Latest)", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"GeminiFlashLatest", "gemini-flash-latest", "Gemini Flash (Latest)", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"GeminiFlashLiteLatest", "gemini-flash-lite-latest", "Gemini Flash Lite (Latest)", 1048576, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"DeepResearchProPreview122025", "deep-research-pro-preview-12-2025", "Deep Research Pro Preview 12-2025", 1048576, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"NanoBananaProPreview", "nano-banana-pro-preview", "Nano Banana Pro Preview", 1048576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Aqa", "aqa", "AQA", 7168, false, false, modality_bits::Text, modality_bits::Text},
    {"GeminiRoboticsEr15Preview", "gemini-robotics-er-1.5-preview", "Gemini Robotics ER 1.5 Preview", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemma31bIt", "gemma-3-1b-it", "Gemma 3 1B IT", 32768, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemma34bIt", "gemma-3-4b-it", "Gemma 3 4B IT", 32768, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemma3nE4bIt", "gemma-3n-e4b-it", "Gemma 3n E4B IT", 32768, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemma3nE2bIt", "gemma-3n-e2b-it", "Gemma 3n E2B IT", 32768, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemma312bIt", "gemma-3-12b-it", "Gemma 3 12B IT", 131072, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemma327bIt", "gemma-3-27b-it", "Gemma 3 27B IT", 131072, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
}};
// An array given fewer rows than its size fills the rest with empty ones, at the end. Checking the
// last id is therefore enough to catch a missing row wherever it was left out: with size 31 and 30
// rows written, row 30 counting from zero would have an empty id and the build stops.
static_assert(!kGoogleAIModelRows.back().id.empty(), "every row is filled");

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run
// and callers need not copy the rows.
std::span<const LanguageModelRow> CatalogTraits<google_ai::GoogleAIModel>::rows() { return kGoogleAIModelRows; }

// The enumeration type alone selects the table, so a new row is listed without a change here.
std::vector<ModelEntry> google_ai::language_models() { return catalog_list<google_ai::GoogleAIModel>(); }

// Takes the answer from the model's row rather than from a list of special cases, so a new image
// model needs only the right bits in its last column. For Gemini2_5FlashImage the row holds Text |
// Image and both come back; for Gemini2_5Pro it holds Text alone.
std::vector<Modality> google_ai::google_ai_model_output_modalities(google_ai::GoogleAIModel model) {
  return modalities_from_bits(catalog_row(model).output);
}

}  // namespace ai::provider
