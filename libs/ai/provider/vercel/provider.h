#pragma once
// The Vercel placeholder model entry. A Vercel provider holds an XAIProvider record.

#include <optional>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/x_ai/provider.h"

namespace ai::provider::vercel {

using x_ai::XAIProvider;

// The disabled entry that stands for the provider while it cannot list models:
// id "vercel", name "Vercel Models", its hint as description.
ModelEntry placeholder_model();

}  // namespace ai::provider::vercel
