/*
 * Holds the xAI model tables and connects them to the shared catalogue templates. Each table is
 * private to this file and reached through the rows() of its CatalogTraits specialization; the
 * three list functions ask catalog_list for the entries of one enumeration. Table order,
 * enumerator order and the size constant in the header must agree, so adding a model means
 * changing all three together.
 */
#include "ai/provider/x_ai/models.h"

#include <array>

namespace ai::provider {

namespace {

// Row position is the link to the enumerator: Grok3 has the value 8, so its row must be at index
// 8. The compiler does not notice two swapped rows, so compare with the enumeration after any
// move.
constexpr std::array<LanguageModelRow, CatalogTraits<x_ai::XAIModel>::size> kXAIModelRows {{
    {"Grok4_1FastReasoning", "grok-4-1-fast-reasoning", "Grok 4.1 Fast Reasoning", 2000000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Grok4_1FastNonReasoning", "grok-4-1-fast-non-reasoning", "Grok 4.1 Fast", 2000000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Grok4FastReasoning", "grok-4-fast-reasoning", "Grok 4 Fast Reasoning", 2000000, true, false, modality_bits::Text, modality_bits::Text},
    {"Grok4FastNonReasoning", "grok-4-fast-non-reasoning", "Grok 4 Fast", 2000000, false, false, modality_bits::Text, modality_bits::Text},
    {"Grok4", "grok-4", "Grok 4", 256000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Grok4_0709", "grok-4-0709", "Grok 4 (0709)", 256000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Grok4Latest", "grok-4-latest", "Grok 4 Latest", 256000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"GrokCodeFast1", "grok-code-fast-1", "Grok Code Fast 1", 256000, true, false, modality_bits::Text, modality_bits::Text},
    {"Grok3", "grok-3", "Grok 3", 131072, false, false, modality_bits::Text, modality_bits::Text},
    {"Grok3Latest", "grok-3-latest", "Grok 3 Latest", 131072, false, false, modality_bits::Text, modality_bits::Text},
    {"Grok3Fast", "grok-3-fast", "Grok 3 Fast", 131072, false, false, modality_bits::Text, modality_bits::Text},
    {"Grok3Mini", "grok-3-mini", "Grok 3 Mini", 131072, true, false, modality_bits::Text, modality_bits::Text},
    {"Grok3MiniLatest", "grok-3-mini-latest", "Grok 3 Mini Latest", 131072, true, false, modality_bits::Text, modality_bits::Text},
    {"Grok3MiniFast", "grok-3-mini-fast", "Grok 3 Mini Fast", 131072, true, false, modality_bits::Text, modality_bits::Text},
    {"Grok2Vision", "grok-2-vision", "Grok 2 Vision", 8192, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
}};
// Catches a size raised without a new row. With size at 16 and 15 rows written, the last element
// is value-initialized, its id is empty and the build stops here. The opposite slip, a row too
// many, already fails as an excess initializer.
static_assert(!kXAIModelRows.back().id.empty(), "every row is filled");

// Media rows have a description where language rows have a number and two flags. The modality
// masks come last, input before output: the first model takes text alone, the other two text and
// images.
constexpr std::array<MediaModelRow, CatalogTraits<x_ai::XAIImageModel>::size> kXAIImageModelRows {{
    {"Grok2Image1212", "grok-2-image-1212", "Grok 2 Image",
     "Our latest image generation model that can generate vivid, realistic images based on a text prompt. Excels at generating images for marketing, social media, and entertainment.",
     modality_bits::Text, modality_bits::Image},
    {"GrokImagineImage", "grok-imagine-image", "Grok Imagine Image",
     "xAI image generation model for creating high-quality images from text prompts.",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"GrokImagineImagePro", "grok-imagine-image-pro", "Grok Imagine Image Pro",
     "xAI pro image generation model for creating high-quality images from text prompts with enhanced capabilities.",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
}};
static_assert(!kXAIImageModelRows.back().id.empty(), "every row is filled");

constexpr std::array<MediaModelRow, CatalogTraits<x_ai::XAIVideoModel>::size> kXAIVideoModelRows {{
    {"GrokImagineVideo", "grok-imagine-video", "Grok Imagine Video",
     "xAI video generation model for creating high-quality videos from text or image prompts.",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
}};
static_assert(!kXAIVideoModelRows.back().id.empty(), "every row is filled");

}  // namespace

// The returned span points into a constexpr table with static storage, so it stays valid for the
// whole run and callers may keep it.
std::span<const LanguageModelRow> CatalogTraits<x_ai::XAIModel>::rows() { return kXAIModelRows; }

std::span<const MediaModelRow> CatalogTraits<x_ai::XAIImageModel>::rows() { return kXAIImageModelRows; }

std::span<const MediaModelRow> CatalogTraits<x_ai::XAIVideoModel>::rows() { return kXAIVideoModelRows; }

// Returns a new vector by value on each call, so a caller may sort or filter its list without
// touching the table.
std::vector<ModelEntry> x_ai::language_models() { return catalog_list<x_ai::XAIModel>(); }

std::vector<ModelEntry> x_ai::image_models() { return catalog_list<x_ai::XAIImageModel>(); }

std::vector<ModelEntry> x_ai::video_models() { return catalog_list<x_ai::XAIVideoModel>(); }

}  // namespace ai::provider
