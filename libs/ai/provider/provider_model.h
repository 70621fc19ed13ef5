#pragma once
// ProviderModel: one model offered to the user, paired with a copy of the
// provider that offers it. The application state keeps one per offered model;
// the model picker's search overwrites `score` in its own copies.

#include <cstdint>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider.h"

namespace ai::provider {

struct ProviderModel {
  ModelEntry model;
  Provider provider;
  std::int64_t score { 0 };

  const xstd::SharedString& provider_id() const { return provider.id(); }
  const xstd::SharedString& model_id() const { return model.id(); }
};

}  // namespace ai::provider
