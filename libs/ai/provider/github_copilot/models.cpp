/*
 * Holds the fixed table of models offered through GitHub Copilot and connects it to the shared
 * catalogue templates. The templates reach the rows through CatalogTraits::rows(), and
 * language_models() turns them into model entries. The enumeration, the size in CatalogTraits and
 * this table describe the same list, so adding or removing a model means changing all three
 * together.
 */
#include "ai/provider/github_copilot/models.h"

#include <array>

namespace ai::provider {

namespace {

// Position links a row to its enumerator: Gpt4_1 has the value 9 and is the tenth row. An id
// cannot be worked out from its display name, as "claude-opus-41" has no dot and
// "gemini-3-flash-preview" is shown as "Gemini 3 Flash". The last two columns are bit sets joined
// with |.
constexpr std::array<LanguageModelRow, CatalogTraits<github_copilot::GithubCopilotModel>::size> kGithubCopilotModelRows {{
    {"ClaudeSonnet4_5", "claude-sonnet-4.5", "Claude Sonnet 4.5", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"ClaudeHaiku4_5", "claude-haiku-4.5", "Claude Haiku 4.5", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"ClaudeOpus4_5", "claude-opus-4.5", "Claude Opus 4.5", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"ClaudeOpus4_6", "claude-opus-4.6", "Claude Opus 4.6", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"ClaudeOpus41", "claude-opus-41", "Claude Opus 4.1", 200000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"ClaudeSonnet4", "claude-sonnet-4", "Claude Sonnet 4", 200000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gemini2_5Pro", "gemini-2.5-pro", "Gemini 2.5 Pro", 1000000, false, false, modality_bits::Text | modality_bits::Image | modality_bits::Audio, modality_bits::Text},
    {"Gemini3FlashPreview", "gemini-3-flash-preview", "Gemini 3 Flash", 1000000, true, false, modality_bits::Text | modality_bits::Image | modality_bits::Audio, modality_bits::Text},
    {"Gemini3ProPreview", "gemini-3-pro-preview", "Gemini 3 Pro Preview", 1000000, true, false, modality_bits::Text | modality_bits::Image | modality_bits::Audio, modality_bits::Text},
    {"Gpt4_1", "gpt-4.1", "GPT-4.1", 1047576, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt4o", "gpt-4o", "GPT-4o", 128000, false, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5", "gpt-5", "GPT-5", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5Mini", "gpt-5-mini", "GPT-5-mini", 272000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1", "gpt-5.1", "GPT-5.1", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1Codex", "gpt-5.1-codex", "GPT-5.1-Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1CodexMax", "gpt-5.1-codex-max", "GPT-5.1-Codex-max", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_1CodexMini", "gpt-5.1-codex-mini", "GPT-5.1-Codex-mini", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2", "gpt-5.2", "GPT-5.2", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"Gpt5_2Codex", "gpt-5.2-codex", "GPT-5.2-Codex", 400000, true, false, modality_bits::Text | modality_bits::Image, modality_bits::Text},
    {"GrokCodeFast1", "grok-code-fast-1", "Grok Code Fast 1", 131072, true, false, modality_bits::Text, modality_bits::Text},
}};
// A table of 19 rows for the size 20 would still compile, with index 19 left empty, which this
// check catches; a 21st row is refused by the array itself. Rows in the wrong order pass
// unnoticed.
static_assert(!kGithubCopilotModelRows.back().id.empty(), "every row is filled");

}  // namespace

// The array has static storage, so the span stays valid after the call.
std::span<const LanguageModelRow> CatalogTraits<github_copilot::GithubCopilotModel>::rows() { return kGithubCopilotModelRows; }

std::vector<ModelEntry> github_copilot::language_models() { return catalog_list<github_copilot::GithubCopilotModel>(); }

}  // namespace ai::provider
