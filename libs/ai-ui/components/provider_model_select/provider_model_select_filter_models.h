#pragma once
// The model picker's search and kind toggles over the offered models.
//
// The search matches the query against the provider's name, a blank and
// the model's name, with the fuzzy matcher in smart case (a query with an
// upper-case letter matches case exactly), drops what does not match and
// orders the rest by score, highest first; equal scores keep the given
// order, so without a query the list is the given list. The kind toggles
// then keep the models with an output of a switched-on kind.
//
//   auto found = provider_model_select_filter_models(query, models);   // copies, scores set
//   std::erase_if(found, [&](const ProviderModel& m) { return !model_kind_filter_matches(filter, m); });

#include <optional>
#include <span>
#include <vector>

#include "ai/provider/provider_model.h"
#include "xstd/shared_string.h"

namespace ai_ui::components::provider_model_select {

// The three kind toggles of an open picker; all off lets every model pass.
struct ModelKindFilter {
  bool text { false };
  bool image { false };
  bool video { false };
};

// Copies of the candidates that match, each with its match score (an
// absent or empty query keeps every copy with its stored score), sorted
// stably by score, highest first.
std::vector<ai::provider::ProviderModel> provider_model_select_filter_models(
    const std::optional<xstd::SharedString>& search_text, std::span<const ai::provider::ProviderModel* const> candidates);

// With no toggle on, true; otherwise true when an output modality of the
// model is switched on (Text, Image, Video; Audio never is).
bool model_kind_filter_matches(const ModelKindFilter& filter, const ai::provider::ProviderModel& candidate);

}  // namespace ai_ui::components::provider_model_select
