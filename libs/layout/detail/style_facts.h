#pragma once
// Internal: what the tree reads from a node's style on every computation,
// worked out once when the style is set, and the form a checked style keeps
// of it.

#include <optional>

#include "layout/detail/box.h"
#include "layout/style.h"
#include "xstd/result.h"

namespace layout::detail {

struct StyleFacts {
  // Percentages that resolve against the containing block's width (sizes,
  // margins, padding, border) or height (sizes).
  bool uses_parent_width { false };
  bool uses_parent_height { false };
  // No size, min or max size and no aspect ratio.
  bool sizes_auto { false };
  bool is_grid { false };
};

StyleFacts facts_of(const Style& style);

// `validate_style` on the style where it lies; on a refusal the style is
// partly clamped.
xstd::Result<void> validate_in_place(Style& style);

// A checked style's facts and, when it has no percentage of its containing
// block, its resolved box (the same in every tree).
struct PreparedStyle {
  StyleFacts facts {};
  std::optional<Box> box {};
};

}  // namespace layout::detail
