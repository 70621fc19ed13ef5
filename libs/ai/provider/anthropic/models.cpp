/*
 * Holds the constant rows of the Anthropic catalogue and hands them to the shared catalogue
 * templates. Those templates reach the table through rows(), using an enumerator's value as the
 * row index, and build the model entries from it. The table is never changed, and its texts are
 * literals, so entries can refer to the names without copying them.
 */
#include "ai/provider/anthropic/models.h"

#include <array>

namespace ai::provider {

namespace {

// Row order must match the enumerators, since catalog_row indexes by value and catalog_from_str
// casts the index back: ClaudeOpus4_5 has the value 3 and so reads the fourth row. The two flags
// are reasoning support, then web search support.
constexpr std::array<LanguageModelRow, CatalogTraits<anthropic::AnthropicModel>::size> kAnthropicModelRows {{
    {"ClaudeOpus4_6", "claude-opus-4-6", "Claude Opus 4.6", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeSonnet4_6", "claude-sonnet-4-6", "Claude Sonnet 4.6", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeOpus4_5_20251101", "claude-opus-4-5-20251101", "Claude Opus 4.5 (2025-11-01)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeOpus4_5", "claude-opus-4-5", "Claude Opus 4.5", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeSonnet4_5_20250929", "claude-sonnet-4-5-20250929", "Claude Sonnet 4.5 (2025-09-29)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeSonnet4_5", "claude-sonnet-4-5", "Claude Sonnet 4.5", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeHaiku4_5_20251001", "claude-haiku-4-5-20251001", "Claude Haiku 4.5 (2025-10-01)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeHaiku4_5", "claude-haiku-4-5", "Claude Haiku 4.5", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeOpus4_1_20250805", "claude-opus-4-1-20250805", "Claude Opus 4.1 (2025-08-05)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeOpus4_1", "claude-opus-4-1", "Claude Opus 4.1", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeOpus4_20250514", "claude-opus-4-20250514", "Claude Opus 4 (2025-05-14)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeOpus4_0", "claude-opus-4-0", "Claude Opus 4", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeSonnet4_20250514", "claude-sonnet-4-20250514", "Claude Sonnet 4 (2025-05-14)", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"ClaudeSonnet4_0", "claude-sonnet-4-0", "Claude Sonnet 4", 200000, true, false, modality_bits::Text, modality_bits::Text},
    {"Claude3Haiku20240307", "claude-3-haiku-20240307", "Claude 3 Haiku", 200000, false, false, modality_bits::Text, modality_bits::Text},
}};
// An array with too few initialisers fills the rest with empty rows, so a forgotten row shows up
// as an empty last id. Rows in the wrong order are not caught here.
static_assert(!kAnthropicModelRows.back().id.empty(), "every row is filled");

}  // namespace

std::span<const LanguageModelRow> CatalogTraits<anthropic::AnthropicModel>::rows() { return kAnthropicModelRows; }

// Builds a new list on each call.
std::vector<ModelEntry> anthropic::language_models() { return catalog_list<anthropic::AnthropicModel>(); }

}  // namespace ai::provider
