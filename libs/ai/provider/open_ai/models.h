#pragma once
// The built-in OpenAI model catalogues (language, image, video). Each enumeration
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

namespace ai::provider::open_ai {

enum class OpenAIModel : std::uint8_t {
  Gpt5_4Pro2026_03_05,
  Gpt5_4Pro,
  Gpt5_4_2026_03_05,
  Gpt5_4,
  Gpt5_3Codex,
  Gpt5_3ChatLatest,
  Gpt5_2Pro2025_12_11,
  Gpt5_2Pro,
  Gpt5_2Codex,
  Gpt5_2ChatLatest,
  Gpt5_2_2025_12_11,
  Gpt5_2,
  Gpt5_1CodexMax,
  Gpt5_1CodexMini,
  Gpt5_1Codex,
  Gpt5_1ChatLatest,
  Gpt5_1_2025_11_13,
  Gpt5_1,
  Gpt5Pro2025_10_06,
  Gpt5Pro,
  Gpt5Nano2025_08_07,
  Gpt5Nano,
  Gpt5Mini2025_08_07,
  Gpt5Mini,
  Gpt5Codex,
  Gpt5ChatLatest,
  Gpt5_2025_08_07,
  Gpt5,
  Gpt4_1Nano2025_04_14,
  Gpt4_1Nano,
  Gpt4_1Mini2025_04_14,
  Gpt4_1Mini,
  Gpt4_1_2025_04_14,
  Gpt4_1,
  Gpt4oMiniSearchPreview2025_03_11,
  Gpt4oMiniSearchPreview,
  Gpt4oMini2024_07_18,
  Gpt4oMini,
  Gpt4oSearchPreview2025_03_11,
  Gpt4oSearchPreview,
  Gpt4o2024_11_20,
  Gpt4o2024_08_06,
  Gpt4o2024_05_13,
  Gpt4o,
  Gpt4Turbo,
  Gpt4,
  Gpt3_5Turbo16k,
  Gpt3_5Turbo1106,
  Gpt3_5Turbo0125,
  Gpt3_5Turbo,
  CodexMiniLatest,
  O4Mini2025_04_16,
  O4Mini,
  O4MiniDeepResearch,
  O3Pro,
  O3Mini2025_01_31,
  O3Mini,
  O3_2025_04_16,
  O3,
  O3DeepResearch,
  O1_2024_12_17,
  O1,
  O1Mini,
  O1Preview,
  O1Pro,
};

enum class OpenAIImageModel : std::uint8_t {
  GPTImageOnePointFive,
  GPTImageOne,
  GPTImageOneMini,
  ChatGPTImageLatest,
  DallEThree,
  DallETwo,
};

enum class OpenAIVideoModel : std::uint8_t {
  SoraTwo,
  SoraTwoPro,
  SoraTwo20251006,
  SoraTwoPro20251006,
  SoraTwo20251208,
};

}  // namespace ai::provider::open_ai

namespace ai::provider {

template <>
struct CatalogTraits<open_ai::OpenAIModel> {
  using Row = LanguageModelRow;
  static constexpr std::size_t size = 65;
  static std::span<const Row> rows();
};

template <>
struct CatalogTraits<open_ai::OpenAIImageModel> {
  using Row = MediaModelRow;
  static constexpr std::size_t size = 6;
  static constexpr MediaKind media_kind = MediaKind::Image;
  static std::span<const Row> rows();
};

template <>
struct CatalogTraits<open_ai::OpenAIVideoModel> {
  using Row = MediaModelRow;
  static constexpr std::size_t size = 5;
  static constexpr MediaKind media_kind = MediaKind::Video;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::open_ai {

// Every OpenAIModel entry, in table order.
std::vector<ModelEntry> language_models();
inline xstd::Result<OpenAIModel> open_ai_model_from_str(std::string_view id) { return catalog_from_str<OpenAIModel>(id); }
inline std::string_view open_ai_model_id(OpenAIModel model) { return catalog_id(model); }
inline std::string open_ai_model_to_string(OpenAIModel model) { return std::string(catalog_id(model)); }

// Every OpenAIImageModel entry, in table order.
std::vector<ModelEntry> image_models();
inline xstd::Result<OpenAIImageModel> open_ai_image_model_from_str(std::string_view id) { return catalog_from_str<OpenAIImageModel>(id); }
inline std::string_view open_ai_image_model_id(OpenAIImageModel model) { return catalog_id(model); }
inline std::string open_ai_image_model_to_string(OpenAIImageModel model) { return std::string(catalog_id(model)); }

// Every OpenAIVideoModel entry, in table order.
std::vector<ModelEntry> video_models();
inline xstd::Result<OpenAIVideoModel> open_ai_video_model_from_str(std::string_view id) { return catalog_from_str<OpenAIVideoModel>(id); }
inline std::string_view open_ai_video_model_id(OpenAIVideoModel model) { return catalog_id(model); }
inline std::string open_ai_video_model_to_string(OpenAIVideoModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::open_ai
