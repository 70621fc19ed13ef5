/*
 * Turns an image source into one of two clickable boxes, both with the URL as element id and the
 * double-click opener from open_source. The reply's box sets its own width limits and lets the
 * picture fill it; the user's box is a chip made of chip_frame, chip_tile and chip_label.
 * chip_label is shared with the PDF chip, so a change to it shows in both.
 */
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/image_div.h"

#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "loom/components/img.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/open_source.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

namespace {
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
namespace ks = headless::components::kit_style;

// Clips on both axes: a cover-fitted image can be larger than its box, and a box with rounded
// corners needs its content kept inside.
void hide_overflow(StyleRefinement& s) {
  s.overflow.x = loom::style::Overflow::Hidden;
  s.overflow.y = loom::style::Overflow::Hidden;
}
}  // namespace

// A missing text becomes an empty span, so a chip has its label child either way. truncate_style
// takes the style by value and hands it back, hence the move out and the assignment.
loom::element::AnyElement chip_label(const std::optional<xstd::SharedString>& text) {
  return loom::components::div()
      .style([](StyleRefinement& s) { s = form::truncate_style(std::move(s)); })
      .child(loom::text::span(text.value_or(xstd::SharedString())))
      .into_element();
}

loom::element::AnyElement assistant_image_div(const xstd::SharedString& url, loom::image::ImageSource source,
                                              const MediaLook& look) {
  // The picture takes the full width and height of the box below, and Contain keeps its
  // proportions inside that.
  auto picture = loom::components::img(std::move(source)).object_fit(loom::components::ObjectFit::Contain).style([](StyleRefinement& s) {
    s.size.width = Length(DefiniteLength::fraction(1));
    s.size.height = Length(DefiniteLength::fraction(1));
  });
  return loom::components::div()
      .with_id(loom::element::ElementId::name(url))
      .style([&](StyleRefinement& s) {
        // Only the width has limits here; no height is set, so it is left to layout.
        s.min_size.width = ks::px_length(200);
        s.max_size.width = ks::px_length(400);
        set_rounded(s, look.rounded);
        hide_overflow(s);
      })
      .on_click(open_source_on_double_click(url))
      .child(std::move(picture).into_element())
      .into_element();
}

loom::element::AnyElement user_image_div(const xstd::SharedString& url, loom::image::ImageSource source,
                                         const std::optional<xstd::SharedString>& title,
                                         const StyleRefinement& tag_style, const MediaLook& look) {
  // Cover fills the 2 rem square from chip_tile and lets the longer side run over, which
  // hide_overflow then cuts off.
  auto thumbnail = loom::components::img(std::move(source)).object_fit(loom::components::ObjectFit::Cover).style([](StyleRefinement& s) {
    hide_overflow(s);
    chip_tile(s);
  });
  return loom::components::div()
      .with_id(loom::element::ElementId::name(url))
      .style([&](StyleRefinement& s) { chip_frame(s, look, tag_style); })
      .on_click(open_source_on_double_click(url))
      .child(std::move(thumbnail).into_element())
      .child(chip_label(title))
      .into_element();
}

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
