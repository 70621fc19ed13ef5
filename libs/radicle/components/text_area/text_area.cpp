#include "radicle/components/text_area/text_area.h"

#include <algorithm>

#include "headless/components/kit_style.h"

namespace radicle::components::text_area {

namespace ks = headless::components::kit_style;

loom::style::StyleRefinement radicle_text_area_sizing(loom::style::StyleRefinement r,
                                                      const headless::components::FieldAppearance& f,
                                                      const theme::Theme& t) {
  const std::size_t n = std::min<std::size_t>(f.size, 3);
  const float s1 = t.space[0];
  // Top and bottom, then left and right, by size.
  const float vertical = n < 2 ? s1 : n == 2 ? 1.5f * s1 : t.space[1];
  const float horizontal = n < 2 ? 1.5f * s1 : n == 2 ? t.space[1] : t.space[2];
  r.position = loom::style::Position::Relative;
  r.size.width = loom::geometry::DefiniteLength::fraction(1);
  r.size.height = loom::geometry::DefiniteLength::fraction(1);
  r.padding.top = ks::px_definite(vertical);
  r.padding.bottom = ks::px_definite(vertical);
  r.padding.left = ks::px_definite(horizontal);
  r.padding.right = ks::px_definite(horizontal);
  ks::set_corner_radii(r, t.radius(f.radius, f.custom_radius));
  return r;
}

}  // namespace radicle::components::text_area
