#pragma once
// The built-in xAI model catalogues (language, image, video). Each enumeration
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

namespace ai::provider::x_ai {

enum class XAIModel : std::uint8_t {
  Grok4_1FastReasoning,
  Grok4_1FastNonReasoning,
  Grok4FastReasoning,
  Grok4FastNonReasoning,
  Grok4,
  Grok4_0709,
  Grok4Latest,
  GrokCodeFast1,
  Grok3,
  Grok3Latest,
  Grok3Fast,
  Grok3Mini,
  Grok3MiniLatest,
  Grok3MiniFast,
  Grok2Vision,
};

enum class XAIImageModel : std::uint8_t {
  Grok2Image1212,
  GrokImagineImage,
  GrokImagineImagePro,
};

enum class XAIVideoModel : std::uint8_t {
  GrokImagineVideo,
};

}  // namespace ai::provider::x_ai

namespace ai::provider {

template <>
struct CatalogTraits<x_ai::XAIModel> {
  using Row = LanguageModelRow;
  static constexpr std::size_t size = 15;
  static std::span<const Row> rows();
};

template <>
struct CatalogTraits<x_ai::XAIImageModel> {
  using Row = MediaModelRow;
  static constexpr std::size_t size = 3;
  static constexpr MediaKind media_kind = MediaKind::Image;
  static std::span<const Row> rows();
};

template <>
struct CatalogTraits<x_ai::XAIVideoModel> {
  using Row = MediaModelRow;
  static constexpr std::size_t size = 1;
  static constexpr MediaKind media_kind = MediaKind::Video;
  static std::span<const Row> rows();
};

}  // namespace ai::provider

namespace ai::provider::x_ai {

// Every XAIModel entry, in table order.
std::vector<ModelEntry> language_models();
inline xstd::Result<XAIModel> x_ai_model_from_str(std::string_view id) { return catalog_from_str<XAIModel>(id); }
inline std::string_view x_ai_model_id(XAIModel model) { return catalog_id(model); }
inline std::string x_ai_model_to_string(XAIModel model) { return std::string(catalog_id(model)); }

// Every XAIImageModel entry, in table order.
std::vector<ModelEntry> image_models();
inline xstd::Result<XAIImageModel> x_ai_image_model_from_str(std::string_view id) { return catalog_from_str<XAIImageModel>(id); }
inline std::string_view x_ai_image_model_id(XAIImageModel model) { return catalog_id(model); }
inline std::string x_ai_image_model_to_string(XAIImageModel model) { return std::string(catalog_id(model)); }

// Every XAIVideoModel entry, in table order.
std::vector<ModelEntry> video_models();
inline xstd::Result<XAIVideoModel> x_ai_video_model_from_str(std::string_view id) { return catalog_from_str<XAIVideoModel>(id); }
inline std::string_view x_ai_video_model_id(XAIVideoModel model) { return catalog_id(model); }
inline std::string x_ai_video_model_to_string(XAIVideoModel model) { return std::string(catalog_id(model)); }

}  // namespace ai::provider::x_ai
