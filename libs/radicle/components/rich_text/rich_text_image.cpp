/*
 * Builds the element for an image in rich text as two nested boxes: an outer one that limits the
 * width and an image that fills it.
 */
#include "radicle/components/rich_text/rich_text_image.h"

#include "headless/components/file_url_image.h"
#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "loom/components/img.h"

namespace radicle::components::rich_text {

namespace {
namespace ks = headless::components::kit_style;
}  // namespace

loom::element::AnyElement radicle_rich_text_image(const headless::components::rich_text::rich_text::ImageTag& tag,
                                                  const theme::Theme& t) {
  const float radius = t.radius_step3(theme::RadiusKind::ThemeDefault, 0);
  auto image = loom::components::img(headless::components::image_tag_source(tag.url)).style([&](loom::style::StyleRefinement& r) {
    // The image takes its size from the box, so the width limits are set in one place. The corners
    // are rounded here because the box sets no radius of its own.
    r.size.width = loom::geometry::DefiniteLength::fraction(1);
    r.size.height = loom::geometry::DefiniteLength::fraction(1);
    ks::set_corner_radii(r, radius);
  });
  auto box = loom::components::div().style([](loom::style::StyleRefinement& r) {
    // The share applies between the two limits: a 500 px wide parent gives 300 px, a 300 px one
    // would give 180 and is raised to 200, and a 1000 px one is held at 400.
    r.size.width = loom::geometry::DefiniteLength::fraction(0.6f);
    r.min_size.width = ks::px_length(200);
    r.max_size.width = ks::px_length(400);
  });
  box.children.push_back(std::move(image).into_element());
  return std::move(box).into_element();
}

}  // namespace radicle::components::rich_text
