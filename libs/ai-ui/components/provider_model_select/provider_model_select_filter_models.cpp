/*
 * Ranks the picker's models in two passes: it collects pairs of pointer and score, sorts those
 * small pairs, and only then copies the models that remain. The pairs borrow the caller's models,
 * so the candidates must stay alive and in place during the call. The kind test shares no state
 * with the search; a caller applies it to the copies afterwards.
 */
#include "ai-ui/components/provider_model_select/provider_model_select_filter_models.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzzy-matcher/fuzzy_matcher.h"

namespace ai_ui::components::provider_model_select {

using ai::provider::Modality;
using ai::provider::ProviderModel;

namespace {

struct Scored {
  const ProviderModel* model;
  std::int64_t score;
};

}  // namespace

std::vector<ProviderModel> provider_model_select_filter_models(const std::optional<xstd::SharedString>& search_text,
                                                               std::span<const ProviderModel* const> candidates) {
  const std::string_view pattern = search_text ? search_text->view() : std::string_view();
  std::vector<Scored> kept;
  kept.reserve(candidates.size());
  if (pattern.empty()) {
    for (const ProviderModel* c : candidates) kept.push_back({c, c->score});
  } else {
    // NOTE: one matcher and one haystack buffer for the whole run, so a
    // keystroke over thousands of models allocates only for the result.
    fuzzy_matcher::FuzzyMatcher matcher;
    std::string haystack;
    for (const ProviderModel* c : candidates) {
      haystack.assign(c->provider.name().view());
      // The blank keeps the names apart: "OpenAI" and "GPT-4o" are searched as "OpenAI GPT-4o".
      haystack.push_back(' ');
      haystack.append(c->model.name().view());
      // The presence of a score decides, not its value, so a match scored 0 would stay.
      if (auto score = matcher.fuzzy_match(haystack, pattern)) kept.push_back({c, *score});
    }
  }
  if (kept.size() >= 2) {
    std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
  }
  std::vector<ProviderModel> out;
  out.reserve(kept.size());
  for (const Scored& s : kept) {
    out.push_back(*s.model);
    out.back().score = s.score;
  }
  return out;
}

bool model_kind_filter_matches(const ModelKindFilter& filter, const ProviderModel& candidate) {
  if (!filter.text && !filter.image && !filter.video) return true;
  // A model without outputs skips the loop and fails once a toggle is on.
  for (Modality m : candidate.model.output_modalities()) {
    if (m == Modality::Text && filter.text) return true;
    if (m == Modality::Image && filter.image) return true;
    if (m == Modality::Video && filter.video) return true;
  }
  return false;
}

}  // namespace ai_ui::components::provider_model_select
