#pragma once
// The rows of buttons that end dialogs and forms, the same in both kits: a
// flex row packed at its end with gap `gap` on both axes.

#include "loom/style/style.h"

namespace headless::components {

inline loom::style::StyleRefinement actions_row(loom::style::StyleRefinement r, float gap) {
  r.display = loom::style::Display::Flex;
  r.flex_direction = loom::style::FlexDirection::Row;
  r.justify_content = loom::style::AlignContent::End;
  r.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(gap));
  r.gap.height = loom::geometry::DefiniteLength(loom::geometry::px(gap));
  return r;
}

}  // namespace headless::components
