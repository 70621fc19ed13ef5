#include "ai/provider/open_ai/models.h"

#include <array>

namespace ai::provider {

namespace {

constexpr std::array<LanguageModelRow, CatalogTraits<open_ai::OpenAIModel>::size> kOpenAIModelRows {{
    {"FivePointFourProDated", "gpt-5.4-pro-2026-03-05", "GPT-5.4 Pro (2026-03-05)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointFourPro", "gpt-5.4-pro", "GPT-5.4 Pro", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointFourDated", "gpt-5.4-2026-03-05", "GPT-5.4 (2026-03-05)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointFour", "gpt-5.4", "GPT-5.4", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointThreeCodex", "gpt-5.3-codex", "GPT-5.3 Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointThreeChat", "gpt-5.3-chat-latest", "GPT-5.3 Chat", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointTwoProDated", "gpt-5.2-pro-2025-12-11", "GPT-5.2 Pro (2025-12-11)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointTwoPro", "gpt-5.2-pro", "GPT-5.2 Pro", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointTwoCodex", "gpt-5.2-codex", "GPT-5.2 Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointTwoChat", "gpt-5.2-chat-latest", "GPT-5.2 Chat", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointTwoDated", "gpt-5.2-2025-12-11", "GPT-5.2 (2025-12-11)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointTwo", "gpt-5.2", "GPT-5.2", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointOneCodexMax", "gpt-5.1-codex-max", "GPT-5.1 Codex Max", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointOneCodexMini", "gpt-5.1-codex-mini", "GPT-5.1 Codex mini", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointOneCodex", "gpt-5.1-codex", "GPT-5.1 Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointOneChat", "gpt-5.1-chat-latest", "GPT-5.1 Chat", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointOneDated", "gpt-5.1-2025-11-13", "GPT-5.1 (2025-11-13)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePointOne", "gpt-5.1", "GPT-5.1", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveProDated", "gpt-5-pro-2025-10-06", "GPT-5 Pro (2025-10-06)", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FivePro", "gpt-5-pro", "GPT-5 Pro", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveNanoDated", "gpt-5-nano-2025-08-07", "GPT-5 nano (2025-08-07)", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveNano", "gpt-5-nano", "GPT-5 nano", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveMiniDated", "gpt-5-mini-2025-08-07", "GPT-5 mini (2025-08-07)", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveMini", "gpt-5-mini", "GPT-5 mini", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveCodex", "gpt-5-codex", "GPT-5 Codex", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveChat", "gpt-5-chat-latest", "GPT-5 Chat", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FiveDated", "gpt-5-2025-08-07", "GPT-5 (2025-08-07)", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Five", "gpt-5", "GPT-5", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"FourPointOneNanoDated", "gpt-4.1-nano-2025-04-14", "GPT-4.1 nano (2025-04-14)", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourPointOneNano", "gpt-4.1-nano", "GPT-4.1 nano", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourPointOneMiniDated", "gpt-4.1-mini-2025-04-14", "GPT-4.1 mini (2025-04-14)", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourPointOneMini", "gpt-4.1-mini", "GPT-4.1 mini", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourPointOneDated", "gpt-4.1-2025-04-14", "GPT-4.1 (2025-04-14)", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"FourPointOne", "gpt-4.1", "GPT-4.1", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"FourOmniMiniSearchPreviewDated", "gpt-4o-mini-search-preview-2025-03-11", "GPT-4o mini Search Preview (2025-03-11)", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmniMiniSearchPreview", "gpt-4o-mini-search-preview", "GPT-4o mini Search Preview", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmniMiniDated", "gpt-4o-mini-2024-07-18", "GPT-4o mini (2024-07-18)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmniMini", "gpt-4o-mini", "GPT-4o mini", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmniSearchPreviewDated", "gpt-4o-search-preview-2025-03-11", "GPT-4o Search Preview (2025-03-11)", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmniSearchPreview", "gpt-4o-search-preview", "GPT-4o Search Preview", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmni2024Nov", "gpt-4o-2024-11-20", "GPT-4o (2024-11-20)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmni2024Aug", "gpt-4o-2024-08-06", "GPT-4o (2024-08-06)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmni2024May", "gpt-4o-2024-05-13", "GPT-4o (2024-05-13)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourOmni", "gpt-4o", "GPT-4o", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"FourTurbo", "gpt-4-turbo", "GPT-4 turbo", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Four", "gpt-4", "GPT-4", 8192, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"ThreePointFiveTurbo16k", "gpt-3.5-turbo-16k", "GPT-3.5 turbo 16k", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"ThreePointFiveTurbo1106", "gpt-3.5-turbo-1106", "GPT-3.5 turbo (1106)", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"ThreePointFiveTurbo0125", "gpt-3.5-turbo-0125", "GPT-3.5 turbo (0125)", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"ThreePointFiveTurbo", "gpt-3.5-turbo", "GPT-3.5 turbo", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"CodexMiniLatest", "codex-mini-latest", "Codex Mini", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O4MiniDated", "o4-mini-2025-04-16", "o4-mini (2025-04-16)", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O4Mini", "o4-mini", "o4-mini", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O4MiniDeepResearch", "o4-mini-deep-research", "o4-mini deep research", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3Pro", "o3-pro", "o3-pro", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3MiniDated", "o3-mini-2025-01-31", "o3-mini (2025-01-31)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"O3Mini", "o3-mini", "o3-mini", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"O3Dated", "o3-2025-04-16", "o3 (2025-04-16)", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3", "o3", "o3", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3DeepResearch", "o3-deep-research", "o3 deep research", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O1Dated", "o1-2024-12-17", "o1 (2024-12-17)", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O1", "o1", "o1", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O1Mini", "o1-mini", "o1-mini", 128000, true, false, modality_bits::Text, modality_bits::Text},
    {"O1Preview", "o1-preview", "o1-preview", 128000, true, false, modality_bits::Text, modality_bits::Text},
    {"O1Pro", "o1-pro", "o1-pro", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
}};
static_assert(!kOpenAIModelRows.back().id.empty(), "every row is filled");

constexpr std::array<MediaModelRow, CatalogTraits<open_ai::OpenAIImageModel>::size> kOpenAIImageModelRows {{
    {"GPTImageOnePointFive", "gpt-image-1.5", "GPT Image 1.5",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"GPTImageOne", "gpt-image-1", "GPT Image 1",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"GPTImageOneMini", "gpt-image-1-mini", "GPT Image 1 Mini",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"ChatGPTImageLatest", "chatgpt-image-latest", "ChatGPT Image Latest",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Image},
    {"DallEThree", "dall-e-3", "DALL-E 3",
     "",
     modality_bits::Text, modality_bits::Image},
    {"DallETwo", "dall-e-2", "DALL-E 2",
     "",
     modality_bits::Text, modality_bits::Image},
}};
static_assert(!kOpenAIImageModelRows.back().id.empty(), "every row is filled");

constexpr std::array<MediaModelRow, CatalogTraits<open_ai::OpenAIVideoModel>::size> kOpenAIVideoModelRows {{
    {"SoraTwo", "sora-2", "Sora 2",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"SoraTwoPro", "sora-2-pro", "Sora 2 Pro",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"SoraTwo20251006", "sora-2-2025-10-06", "Sora 2 (2025-10-06)",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"SoraTwoPro20251006", "sora-2-pro-2025-10-06", "Sora 2 Pro (2025-10-06)",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
    {"SoraTwo20251208", "sora-2-2025-12-08", "Sora 2 (2025-12-08)",
     "",
     modality_bits::Text | modality_bits::Image, modality_bits::Video},
}};
static_assert(!kOpenAIVideoModelRows.back().id.empty(), "every row is filled");

}  // namespace

std::span<const LanguageModelRow> CatalogTraits<open_ai::OpenAIModel>::rows() { return kOpenAIModelRows; }

std::span<const MediaModelRow> CatalogTraits<open_ai::OpenAIImageModel>::rows() { return kOpenAIImageModelRows; }

std::span<const MediaModelRow> CatalogTraits<open_ai::OpenAIVideoModel>::rows() { return kOpenAIVideoModelRows; }

std::vector<ModelEntry> open_ai::language_models() { return catalog_list<open_ai::OpenAIModel>(); }

std::vector<ModelEntry> open_ai::image_models() { return catalog_list<open_ai::OpenAIImageModel>(); }

std::vector<ModelEntry> open_ai::video_models() { return catalog_list<open_ai::OpenAIVideoModel>(); }

}  // namespace ai::provider
