#pragma once
// Small steps both styled kits take when they turn Theme colours into
// style refinements: the colour type of styles, solid backgrounds, rings
// and shadow lists, one radius on all four corners, a modifier that
// refines with a prepared refinement.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "color/color.h"
#include "loom/components/div.h"
#include "loom/components/svg.h"
#include "loom/style/style.h"
#include "loom/style/style_modifiers.h"
#include "theme/shadow.h"

namespace headless::components::kit_style {

// Opaque white and the transparent white of cleared backgrounds.
inline constexpr color::Hsla kWhite { 0, 0, 1, 1 };
inline constexpr color::Hsla kTransparent { 0, 0, 1, 0 };

inline loom::style::Background solid(color::Hsla c) { return loom::style::Background::solid(c); }

inline loom::style::BoxShadow shadow(color::Hsla c, float x, float y, float blur, float spread, bool inset) {
  return { loom::geometry::px(blur), c, inset, { loom::geometry::px(x), loom::geometry::px(y) },
           loom::geometry::px(spread) };
}
inline loom::style::BoxShadow inset(color::Hsla c, float x, float y, float blur, float spread) {
  return shadow(c, x, y, blur, spread, true);
}
// Offset (0, 0), blur 0, spread 1.
inline loom::style::BoxShadow ring(color::Hsla c, bool is_inset = true) { return shadow(c, 0, 0, 0, 1, is_inset); }
inline loom::style::BoxShadow box_shadow(const theme::Shadow& s) {
  return shadow(s.color, s.offset_x, s.offset_y, s.blur_radius, s.spread_radius, s.inset);
}
// `extra` first, then the Theme's shadows of one level.
std::vector<loom::style::BoxShadow> with_level(std::vector<loom::style::BoxShadow> extra,
                                               const std::vector<theme::Shadow>& level);

void set_corner_radii(loom::style::StyleRefinement& r, float radius);
loom::geometry::Length px_length(float v);
loom::geometry::DefiniteLength px_definite(float v);
inline loom::geometry::AbsoluteLength px_absolute(float v) { return loom::geometry::AbsoluteLength(loom::geometry::px(v)); }

// One allocation per modifier: the refinement and the function that
// applies it, which holds only a pointer to it (kept inline).
struct Refining {
  loom::style::StyleRefinement refinement;
  std::function<loom::style::StyleRefinement(loom::style::StyleRefinement)> apply;

  struct InPlace {};
  // `build()` gives the refinement, built in place.
  template <class F>
  explicit Refining(F&& build) : refinement(std::forward<F>(build)()) {
    set_apply();
  }
  // `fill(refinement)` writes into an empty refinement.
  template <class F>
  Refining(InPlace, F&& fill) {
    std::forward<F>(fill)(refinement);
    set_apply();
  }
  Refining(const Refining&) = delete;
  Refining& operator=(const Refining&) = delete;

 private:
  void set_apply() { apply = loom::style::RefineWith {&refinement}; }
};

// A modifier that refines what it is given with what `build()` returns.
template <class F>
loom::style::StyleModifier refining_built(F&& build) {
  auto holder = std::make_shared<Refining>(std::forward<F>(build));
  return loom::style::StyleModifier(holder, &holder->apply);
}
// The same with `fill(StyleRefinement&)` writing the refinement in place.
template <class F>
loom::style::StyleModifier refining_in_place(F&& fill) {
  auto holder = std::make_shared<Refining>(Refining::InPlace {}, std::forward<F>(fill));
  return loom::style::StyleModifier(holder, &holder->apply);
}
// The list holding `m` alone: a kit's own modifier in place of the one of
// its previous render.
inline void replace_modifiers(loom::style::StyleModifiers& list, loom::style::StyleModifier m) {
  list = loom::style::StyleModifiers {{std::move(m)}};
}
// A modifier that refines what it is given with `refinement`.
inline loom::style::StyleModifier refining(loom::style::StyleRefinement refinement) {
  return refining_built([&] { return std::move(refinement); });
}

// A text area's box: position relative, the whole container, the padding
// on every side and the corners.
void text_area_box(loom::style::StyleRefinement& r, float vertical, float horizontal, float radius);

// An icon set's svg element as the kits draw it: a `side` square that does
// not shrink, in the text colour (the inherited one without `color`), its
// bounds recorded under the icon's asset path.
loom::components::Svg kit_icon(loom::components::Svg svg, std::string_view asset_path, float side,
                               std::optional<color::Hsla> color);

}  // namespace headless::components::kit_style
