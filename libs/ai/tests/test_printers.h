#pragma once
// Readable failure output for the provider layer's values.

#include <ostream>

#include "ai/provider/model_entry.h"

namespace xstd {
inline void PrintTo(const SharedString& text, std::ostream* os) { *os << text.debug(); }
}  // namespace xstd

namespace ai::provider {
inline void PrintTo(const ModelEntry& entry, std::ostream* os) { *os << entry.debug(); }
inline void PrintTo(Modality modality, std::ostream* os) { *os << modality_name(modality); }
}  // namespace ai::provider
