/*
 * Answers lookups of an icon's name and asset path from one constant table whose row number is the
 * icon's enum value. Provider icons and modalities are turned into icons by arithmetic on their
 * numbers alone, so the order of the enums and of the table is what keeps the results right. The
 * paths are spelled out in the table; kebab_case states the rule they follow but takes no part in
 * a lookup.
 */
#include "ai-icons/ai_icon.h"

#include <array>

namespace ai_icons {

namespace {

struct Entry {
  std::string_view name;
  std::string_view path;
};

// Row i must describe the AiIcon of value i: row 6 is HuggingFace, and so is value 6. A surplus
// row does not compile, but a missing one would leave an empty name and path at the end.
constexpr std::array<Entry, kAiIconCount> kEntries {{
    {"Ai", "ai-icons/ai.svg"},
    {"Anthropic", "ai-icons/anthropic.svg"},
    {"Claude", "ai-icons/claude.svg"},
    {"open-ai", "ai-icons/open-ai.svg"},
    {"Ollama", "ai-icons/ollama.svg"},
    {"google-ai", "ai-icons/google-ai.svg"},
    {"HuggingFace", "ai-icons/hugging-face.svg"},
    {"Stability", "ai-icons/stability.svg"},
    {"Gemini", "ai-icons/gemini.svg"},
    {"x-ai", "ai-icons/x-ai.svg"},
    {"lm-studio", "ai-icons/lm-studio.svg"},
    {"amazon-bedrock", "ai-icons/amazon-bedrock.svg"},
    {"kling-ai", "ai-icons/kling-ai.svg"},
    {"deep-seek", "ai-icons/deep-seek.svg"},
    {"Replicate", "ai-icons/replicate.svg"},
    {"V0", "ai-icons/v0.svg"},
    {"OpenRouter", "ai-icons/open-router.svg"},
    {"github-copilot", "ai-icons/github-copilot.svg"},
    {"Arrow", "ai-icons/arrow.svg"},
    {"Text", "ai-icons/text.svg"},
    {"Image", "ai-icons/image.svg"},
    {"Audio", "ai-icons/audio.svg"},
    {"Video", "ai-icons/video.svg"},
    {"Reasoning", "ai-icons/reasoning.svg"},
    {"ReasoningNone", "ai-icons/reasoning-none.svg"},
    {"ReasoningEffortOne", "ai-icons/reasoning-effort-one.svg"},
    {"ReasoningEffortTwo", "ai-icons/reasoning-effort-two.svg"},
    {"ReasoningEffortThree", "ai-icons/reasoning-effort-three.svg"},
}};

// Both tests know ASCII only, so the bytes of other UTF-8 characters match neither and kebab_case
// copies them unchanged.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

// The value indexes the table without a range check, so it must be below kAiIconCount.
std::string_view ai_icon_name(AiIcon icon) { return kEntries[static_cast<std::size_t>(icon)].name; }

std::string_view ai_icon_asset_path(AiIcon icon) { return kEntries[static_cast<std::size_t>(icon)].path; }

std::string kebab_case(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 4);
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (is_upper(c)) {
      // The letter before is read from the input, not from the lowered output: the F of
      // "HuggingFace" follows a g and gets a hyphen, while the B of "ABc" follows an A and gets
      // none.
      if (i > 0 && is_lower_or_digit(name[i - 1])) out.push_back('-');
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

AiIcon provider_ai_icon(ai::provider::ProviderIcon icon) { return static_cast<AiIcon>(static_cast<std::uint8_t>(icon)); }

AiIcon modality_icon(Modality modality) {
  // Works only while the four modality icons stay consecutive and in the order of the modality
  // bytes: Audio is 2, and 19 + 2 is 21.
  return static_cast<AiIcon>(static_cast<std::uint8_t>(AiIcon::Text) + static_cast<std::uint8_t>(modality));
}

}  // namespace ai_icons
