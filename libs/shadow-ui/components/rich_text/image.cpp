#include "shadow-ui/components/rich_text/image.h"

#include "headless/components/file_url_image.h"
#include "headless/components/kit_style.h"
#include "loom/components/img.h"

namespace shadow_ui::components::rich_text {

namespace {
namespace ks = headless::components::kit_style;
}  // namespace

loom::components::Div rich_text_image(const xstd::SharedString& url, float radius) {
  loom::components::Img img(headless::components::image_tag_source(url));
  ks::set_corner_radii(*img.interactivity.base_style, radius);
  // A picture wider than the box shrinks into it and keeps its shape
  // (it would otherwise overflow the 400 px at its own width).
  img.interactivity.base_style->max_size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  img.fit = loom::components::ObjectFit::Contain;
  auto box = loom::components::div();
  auto& s = *box.interactivity.base_style;
  s.min_size.width = ks::px_length(200);
  s.max_size.width = ks::px_length(400);
  box.children.push_back(std::move(img).into_element());
  return box;
}

}  // namespace shadow_ui::components::rich_text
