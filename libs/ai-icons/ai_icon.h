#pragma once
// The application's 28 AI icons: provider marks, the model modalities and the
// reasoning levels. Each has a display name; its embedded asset is
// "ai-icons/" and the display name in kebab case.
//
//   ai_icons::ai_icon_asset_path(ai_icons::AiIcon::HuggingFace);     // "ai-icons/hugging-face.svg"
//   ai_icons::modality_icon(ai_icons::Modality::Image);              // AiIcon::Image
//   ai_icons::provider_ai_icon(provider.icon());                     // the provider's mark

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider_icon.h"

namespace ai_icons {

enum class AiIcon : std::uint8_t {
  Ai = 0,
  Anthropic = 1,
  Claude = 2,
  OpenAi = 3,
  Ollama = 4,
  GoogleAi = 5,
  HuggingFace = 6,
  Stability = 7,
  Gemini = 8,
  XAi = 9,
  LmStudio = 10,
  AmazonBedrock = 11,
  KlingAi = 12,
  DeepSeek = 13,
  Replicate = 14,
  V0 = 15,
  OpenRouter = 16,
  GithubCopilot = 17,
  Arrow = 18,
  Text = 19,
  Image = 20,
  Audio = 21,
  Video = 22,
  Reasoning = 23,
  ReasoningNone = 24,
  ReasoningEffortOne = 25,
  ReasoningEffortTwo = 26,
  ReasoningEffortThree = 27,
};

inline constexpr std::size_t kAiIconCount = 28;

// The modality byte of a model's input and output lists (0 Text, 1 Image,
// 2 Audio, 3 Video): the provider layer's type, named here for the icon views.
using Modality = ai::provider::Modality;

// The display name ("Ai", "open-ai", "HuggingFace", "ReasoningEffortOne", ...).
std::string_view ai_icon_name(AiIcon icon);
// The embedded asset ("ai-icons/open-ai.svg", ...); a static text.
std::string_view ai_icon_asset_path(AiIcon icon);
// Lower case, words joined by hyphens; a word starts at each upper-case
// letter that follows a lower-case letter or a digit.
std::string kebab_case(std::string_view name);

// A provider's mark: the provider layer numbers its icons as this set does.
AiIcon provider_ai_icon(ai::provider::ProviderIcon icon);
// The icon of modality m is the set's icon 19 + m.
AiIcon modality_icon(Modality modality);

}  // namespace ai_icons
