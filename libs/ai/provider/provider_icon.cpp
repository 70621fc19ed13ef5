/*
 * Maps an icon to its name in the icon set and to its SVG asset path, through two independent
 * switches that return views of string literals, so the results stay valid for the whole run.
 */
#include "ai/provider/provider_icon.h"

namespace ai::provider {

// The names follow no single spelling ("HuggingFace" but "open-ai"), so they are written out and
// cannot be derived from the asset path.
std::string_view provider_icon_name(ProviderIcon icon) {
  switch (icon) {
    case ProviderIcon::Anthropic: return "Anthropic";
    case ProviderIcon::OpenAI: return "open-ai";
    case ProviderIcon::Ollama: return "Ollama";
    case ProviderIcon::GoogleAI: return "google-ai";
    case ProviderIcon::HuggingFace: return "HuggingFace";
    case ProviderIcon::Stability: return "Stability";
    case ProviderIcon::XAI: return "x-ai";
    case ProviderIcon::LMStudio: return "lm-studio";
    case ProviderIcon::AmazonBedrock: return "amazon-bedrock";
    case ProviderIcon::KlingAI: return "kling-ai";
    case ProviderIcon::DeepSeek: return "deep-seek";
    case ProviderIcon::Replicate: return "Replicate";
    case ProviderIcon::V0: return "V0";
    case ProviderIcon::OpenRouter: return "OpenRouter";
    case ProviderIcon::GithubCopilot: return "github-copilot";
  }
  // Reached only by a number that is no enumerator, such as 2 or 8, which the enum skips.
  return "";
}

// A new icon needs a case here as well as in provider_icon_name(); without a default, compilers
// that check enum switches can report a missing one.
std::string_view provider_icon_asset_path(ProviderIcon icon) {
  switch (icon) {
    case ProviderIcon::Anthropic: return "ai-icons/anthropic.svg";
    case ProviderIcon::OpenAI: return "ai-icons/open-ai.svg";
    case ProviderIcon::Ollama: return "ai-icons/ollama.svg";
    case ProviderIcon::GoogleAI: return "ai-icons/google-ai.svg";
    case ProviderIcon::HuggingFace: return "ai-icons/hugging-face.svg";
    case ProviderIcon::Stability: return "ai-icons/stability.svg";
    case ProviderIcon::XAI: return "ai-icons/x-ai.svg";
    case ProviderIcon::LMStudio: return "ai-icons/lm-studio.svg";
    case ProviderIcon::AmazonBedrock: return "ai-icons/amazon-bedrock.svg";
    case ProviderIcon::KlingAI: return "ai-icons/kling-ai.svg";
    case ProviderIcon::DeepSeek: return "ai-icons/deep-seek.svg";
    case ProviderIcon::Replicate: return "ai-icons/replicate.svg";
    case ProviderIcon::V0: return "ai-icons/v0.svg";
    case ProviderIcon::OpenRouter: return "ai-icons/open-router.svg";
    case ProviderIcon::GithubCopilot: return "ai-icons/github-copilot.svg";
  }
  return "";
}

}  // namespace ai::provider
