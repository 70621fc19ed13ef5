#pragma once
// What both kits' toasts and bordered panels share: a 1 px border on every
// side, the toast's frame of 20 rem with 0.5 rem × 1 rem padding, and its
// close button (ghost, size index 1, the kit's icon), left for the kit to
// dress.

#include "headless/components/button/button.h"
#include "headless/components/kit_style.h"
#include "loom/style/style.h"

namespace headless::components {

inline void border_all(loom::style::StyleRefinement& r, float width) {
  const loom::geometry::AbsoluteLength w(loom::geometry::px(width));
  r.border_widths.top = w;
  r.border_widths.right = w;
  r.border_widths.bottom = w;
  r.border_widths.left = w;
}

inline void toast_frame(loom::style::StyleRefinement& r) {
  using loom::geometry::FixedLength;
  const loom::geometry::DefiniteLength vertical(FixedLength::rems(0.5f));
  const loom::geometry::DefiniteLength horizontal(FixedLength::rems(1));
  r.size.width = loom::geometry::Length(FixedLength::rems(20));
  r.padding.top = vertical;
  r.padding.bottom = vertical;
  r.padding.left = horizontal;
  r.padding.right = horizontal;
}

inline button::Button toast_close_button(loom::element::ElementId id, loom::element::AnyElement icon) {
  auto b = button::Button::make(std::move(id));
  b.variant = button::ButtonVariant::Ghost;
  b.size = button::ButtonSize::Size2;
  b.children.push_back(std::move(icon));
  b.icon_only = true;
  return b;
}

}  // namespace headless::components
