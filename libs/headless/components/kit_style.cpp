/*
 * Shared styling helpers that write pixel sizes, paddings, corner radii and theme shadows into a
 * style refinement. The setters change the refinement they are handed and leave its other fields
 * alone, so they can be combined on one refinement.
 */
#include "headless/components/kit_style.h"

#include <functional>
#include <memory>
#include <string>

namespace headless::components::kit_style {

// The list is taken by value, so appending the level's shadows does not touch a list the caller
// passed as an lvalue.
std::vector<loom::style::BoxShadow> with_level(std::vector<loom::style::BoxShadow> extra,
                                               const std::vector<theme::Shadow>& level) {
  extra.reserve(extra.size() + level.size());
  for (const theme::Shadow& s : level) extra.push_back(box_shadow(s));
  return extra;
}

void set_corner_radii(loom::style::StyleRefinement& r, float radius) {
  const auto v = px_absolute(radius);
  r.corner_radii.top_left = v;
  r.corner_radii.top_right = v;
  r.corner_radii.bottom_right = v;
  r.corner_radii.bottom_left = v;
}

loom::geometry::Length px_length(float v) { return loom::geometry::Length(loom::geometry::px(v)); }
loom::geometry::DefiniteLength px_definite(float v) { return loom::geometry::DefiniteLength(loom::geometry::px(v)); }

void text_area_box(loom::style::StyleRefinement& r, float vertical, float horizontal, float radius) {
  r.position = loom::style::Position::Relative;
  r.size.width = loom::geometry::DefiniteLength::fraction(1);
  r.size.height = loom::geometry::DefiniteLength::fraction(1);
  r.padding.top = px_definite(vertical);
  r.padding.bottom = px_definite(vertical);
  r.padding.left = px_definite(horizontal);
  r.padding.right = px_definite(horizontal);
  set_corner_radii(r, radius);
}

loom::components::Svg kit_icon(loom::components::Svg svg, std::string_view asset_path, float side,
                               std::optional<color::Hsla> color) {
  // The path arrives as a view, so it is copied into a string that the element can keep.
  svg.interactivity.bounds_name = std::string(asset_path);
  auto& s = *svg.interactivity.base_style;
  s.size.width = px_length(side);
  s.size.height = px_length(side);
  // Zero shrink keeps the icon square when its flex row runs short of room.
  s.flex_shrink = 0;
  if (color) s.text.color = *color;
  return svg;
}

}  // namespace headless::components::kit_style
