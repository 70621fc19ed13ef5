#include "radicle/components/text_area/text_area.h"

#include "headless/components/kit_style.h"

namespace radicle::components::text_area {

namespace ks = headless::components::kit_style;

loom::style::StyleRefinement radicle_text_area_sizing(loom::style::StyleRefinement r,
                                                      const headless::components::FieldAppearance& f,
                                                      const theme::Theme& t) {
  const auto [vertical, horizontal] = headless::components::text_area_padding(f, t.space);
  ks::text_area_box(r, vertical, horizontal, t.radius(f.radius, f.custom_radius));
  return r;
}

}  // namespace radicle::components::text_area
