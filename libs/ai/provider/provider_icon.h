#pragma once
// The icon of a provider in the application's AI icon set. The values are the
// icons' indices in that set, so the icon library can take them as they are;
// each icon's SVG asset is "ai-icons/" and its kebab-case name.
//
//   provider_icon_name(ProviderIcon::HuggingFace);        // "HuggingFace"
//   provider_icon_asset_path(ProviderIcon::HuggingFace);  // "ai-icons/hugging-face.svg"

#include <cstdint>
#include <string_view>

namespace ai::provider {

enum class ProviderIcon : std::uint8_t {
  Anthropic = 1,
  OpenAI = 3,
  Ollama = 4,
  GoogleAI = 5,
  HuggingFace = 6,
  Stability = 7,
  XAI = 9,
  LMStudio = 10,
  AmazonBedrock = 11,
  KlingAI = 12,
  DeepSeek = 13,
  Replicate = 14,
  V0 = 15,
  OpenRouter = 16,
  GithubCopilot = 17,
};

// The icon's name in the set ("open-ai", "HuggingFace", "V0", ...).
std::string_view provider_icon_name(ProviderIcon icon);
// The icon's embedded asset ("ai-icons/open-ai.svg", "ai-icons/v0.svg", ...).
std::string_view provider_icon_asset_path(ProviderIcon icon);

}  // namespace ai::provider
