#include "ai/provider/open_ai/models.h"

#include <array>

namespace ai::provider {

namespace {

constexpr std::array<LanguageModelRow, CatalogTraits<open_ai::OpenAIModel>::size> kOpenAIModelRows {{
    {"Gpt5_4Pro2026_03_05", "gpt-5.4-pro-2026-03-05", "GPT-5.4 Pro (2026-03-05)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_4Pro", "gpt-5.4-pro", "GPT-5.4 Pro", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_4_2026_03_05", "gpt-5.4-2026-03-05", "GPT-5.4 (2026-03-05)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_4", "gpt-5.4", "GPT-5.4", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_3Codex", "gpt-5.3-codex", "GPT-5.3 Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_3ChatLatest", "gpt-5.3-chat-latest", "GPT-5.3 Chat", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2Pro2025_12_11", "gpt-5.2-pro-2025-12-11", "GPT-5.2 Pro (2025-12-11)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2Pro", "gpt-5.2-pro", "GPT-5.2 Pro", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2Codex", "gpt-5.2-codex", "GPT-5.2 Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2ChatLatest", "gpt-5.2-chat-latest", "GPT-5.2 Chat", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2_2025_12_11", "gpt-5.2-2025-12-11", "GPT-5.2 (2025-12-11)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2", "gpt-5.2", "GPT-5.2", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1CodexMax", "gpt-5.1-codex-max", "GPT-5.1 Codex Max", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1CodexMini", "gpt-5.1-codex-mini", "GPT-5.1 Codex mini", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1Codex", "gpt-5.1-codex", "GPT-5.1 Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1ChatLatest", "gpt-5.1-chat-latest", "GPT-5.1 Chat", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1_2025_11_13", "gpt-5.1-2025-11-13", "GPT-5.1 (2025-11-13)", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1", "gpt-5.1", "GPT-5.1", 400000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Pro2025_10_06", "gpt-5-pro-2025-10-06", "GPT-5 Pro (2025-10-06)", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Pro", "gpt-5-pro", "GPT-5 Pro", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Nano2025_08_07", "gpt-5-nano-2025-08-07", "GPT-5 nano (2025-08-07)", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Nano", "gpt-5-nano", "GPT-5 nano", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Mini2025_08_07", "gpt-5-mini-2025-08-07", "GPT-5 mini (2025-08-07)", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Mini", "gpt-5-mini", "GPT-5 mini", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Codex", "gpt-5-codex", "GPT-5 Codex", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5ChatLatest", "gpt-5-chat-latest", "GPT-5 Chat", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2025_08_07", "gpt-5-2025-08-07", "GPT-5 (2025-08-07)", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Gpt5", "gpt-5", "GPT-5", 272000, true, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Gpt4_1Nano2025_04_14", "gpt-4.1-nano-2025-04-14", "GPT-4.1 nano (2025-04-14)", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4_1Nano", "gpt-4.1-nano", "GPT-4.1 nano", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4_1Mini2025_04_14", "gpt-4.1-mini-2025-04-14", "GPT-4.1 mini (2025-04-14)", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4_1Mini", "gpt-4.1-mini", "GPT-4.1 mini", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4_1_2025_04_14", "gpt-4.1-2025-04-14", "GPT-4.1 (2025-04-14)", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Gpt4_1", "gpt-4.1", "GPT-4.1", 1047576, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text | modality_bits::Image},
    {"Gpt4oMiniSearchPreview2025_03_11", "gpt-4o-mini-search-preview-2025-03-11", "GPT-4o mini Search Preview (2025-03-11)", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4oMiniSearchPreview", "gpt-4o-mini-search-preview", "GPT-4o mini Search Preview", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4oMini2024_07_18", "gpt-4o-mini-2024-07-18", "GPT-4o mini (2024-07-18)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4oMini", "gpt-4o-mini", "GPT-4o mini", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4oSearchPreview2025_03_11", "gpt-4o-search-preview-2025-03-11", "GPT-4o Search Preview (2025-03-11)", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4oSearchPreview", "gpt-4o-search-preview", "GPT-4o Search Preview", 128000, false, true, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4o2024_11_20", "gpt-4o-2024-11-20", "GPT-4o (2024-11-20)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4o2024_08_06", "gpt-4o-2024-08-06", "GPT-4o (2024-08-06)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4o2024_05_13", "gpt-4o-2024-05-13", "GPT-4o (2024-05-13)", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4o", "gpt-4o", "GPT-4o", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4Turbo", "gpt-4-turbo", "GPT-4 turbo", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4", "gpt-4", "GPT-4", 8192, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt3_5Turbo16k", "gpt-3.5-turbo-16k", "GPT-3.5 turbo 16k", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"Gpt3_5Turbo1106", "gpt-3.5-turbo-1106", "GPT-3.5 turbo (1106)", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"Gpt3_5Turbo0125", "gpt-3.5-turbo-0125", "GPT-3.5 turbo (0125)", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"Gpt3_5Turbo", "gpt-3.5-turbo", "GPT-3.5 turbo", 16385, false, false, modality_bits::Text, modality_bits::Text},
    {"CodexMiniLatest", "codex-mini-latest", "Codex Mini", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O4Mini2025_04_16", "o4-mini-2025-04-16", "o4-mini (2025-04-16)", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O4Mini", "o4-mini", "o4-mini", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O4MiniDeepResearch", "o4-mini-deep-research", "o4-mini deep research", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3Pro", "o3-pro", "o3-pro", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3Mini2025_01_31", "o3-mini-2025-01-31", "o3-mini (2025-01-31)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"O3Mini", "o3-mini", "o3-mini", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"O3_2025_04_16", "o3-2025-04-16", "o3 (2025-04-16)", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3", "o3", "o3", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O3DeepResearch", "o3-deep-research", "o3 deep research", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"O1_2024_12_17", "o1-2024-12-17", "o1 (2024-12-17)", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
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
