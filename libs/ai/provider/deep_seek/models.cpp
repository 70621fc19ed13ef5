/*
 * Keeps the two-row DeepSeek table private to this file and hands it out through rows(), a span
 * over static storage that stays valid for the whole program.
 */
#include "ai/provider/deep_seek/models.h"

#include <array>

namespace ai::provider {

namespace {

constexpr std::array<LanguageModelRow, CatalogTraits<deep_seek::DeepSeekModel>::size> kDeepSeekModelRows {{
    {"DeepSeekChat", "deepseek-chat", "DeepSeek Chat", 64000, false, false, modality_bits::Text, modality_bits::Text},
    {"DeepSeekReasoner", "deepseek-reasoner", "DeepSeek Reasoner", 64000, true, false, modality_bits::Text, modality_bits::Text},
}};
// With one row fewer than the declared size, the last id would be empty and the build would stop
// here.
static_assert(!kDeepSeekModelRows.back().id.empty(), "every row is filled");

}  // namespace

std::span<const LanguageModelRow> CatalogTraits<deep_seek::DeepSeekModel>::rows() { return kDeepSeekModelRows; }

std::vector<ModelEntry> deep_seek::language_models() { return catalog_list<deep_seek::DeepSeekModel>(); }

}  // namespace ai::provider
