/*
 * Fills style values for forms and settings panels from the Theme's scales. The functions on a
 * StyleRefinement take it by value, change some fields and hand it back, so a caller has to put
 * the result back into its element. The ones on a Div or a scroll area return the same element,
 * restyled. Nothing is kept between calls, so a changed Theme shows the next time a caller styles
 * its element.
 */
#include "quorvel-ui/components/form/form_styles.h"

#include "headless/components/actions_row.h"
#include "headless/components/drawer/drawer_content.h"
#include "headless/components/kit_style.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "quorvel-ui/components/kit.h"

namespace quorvel_ui::components::form {

namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;

// The paddings for each size are chosen in the headless drawer's function; this one only supplies
// the Theme's space scale, so a change to them there reaches forms too.
StyleRefinement form_entry_style(StyleRefinement r, bool horizontal, std::uint8_t size, loom::app::App& app) {
  return headless::components::drawer::form_entry_style(std::move(r), horizontal, size, app.global<theme::Theme>().space);
}

StyleRefinement form_field_name_style(StyleRefinement r, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  // Scale indexes count from 0: space[1] is the second step, 8 px.
  r.padding.bottom = ks::px_definite(t.space[1]);
  r.text.font_weight = loom::style::FontWeight {static_cast<float>(t.font_weights[2])};
  r.text.font_size = ks::px_absolute(t.font_sizes[2]);
  r.text.line_height = ks::px_definite(t.line_heights[2]);
  // Without Shadow UI the colour that came in with `r` stays as it was.
  if (shadow_ui_kit(t)) r.text.color = t.polychromy().muted_scale.step(12);
  return r;
}

StyleRefinement form_actions_section_style(StyleRefinement r, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  // The row helper runs first, so the three paddings below stand whatever it sets. Top padding is
  // not set here.
  r = headless::components::actions_row(std::move(r), t.space[1]);
  r.padding.right = ks::px_definite(t.space[5]);
  r.padding.bottom = ks::px_definite(t.space[4]);
  r.padding.left = ks::px_definite(t.space[5]);
  return r;
}

loom::components::Div settings_row_style(loom::components::Div div, const theme::Theme& t) {
  return std::move(div).style([&](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.gap.width = ks::px_definite(t.space[2]);
    s.gap.height = ks::px_definite(t.space[2]);
    s.padding.top = ks::px_definite(t.space[3]);
    s.padding.bottom = ks::px_definite(t.space[3]);
    s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    s.border_widths.bottom = ks::px_absolute(1);
    color::Hsla border = t.border_color();
    // `border` is a local copy, so the Theme's own colour stays whole. Multiplying keeps a
    // translucent colour in proportion: an alpha of 0.8 becomes 0.4.
    border.a *= 0.5f;
    s.border_color = border;
  });
}

headless::components::sectioned_scroll_area::SectionedScrollArea settings_scroll_area_style(
    headless::components::sectioned_scroll_area::SectionedScrollArea area, const theme::Theme& t) {
  // A reference into `area`, so the edits below land in the element that is returned.
  auto& s = area.style();
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Column;
  s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  s.flex_grow = 1;
  s.min_size.width = ks::px_length(450);
  constexpr color::Hsla kShade {0, 0, 0, 0.1f};
  // The assignment replaces the whole list, so shadows set on the area earlier are dropped.
  s.box_shadow = std::vector<loom::style::BoxShadow> {ks::shadow(kShade, 0, 4, 6, -1, false), ks::shadow(kShade, 0, 2, 4, -2, false)};
  s.background = ks::solid(t.page_background());
  return area;
}

loom::components::Div settings_section_content_style(loom::components::Div div, const theme::Theme& t) {
  return std::move(div).style([&](StyleRefinement& s) {
    s.padding.top = ks::px_definite(t.space[3]);
    s.padding.bottom = ks::px_definite(t.space[3]);
    s.padding.left = ks::px_definite(t.space[5]);
    s.padding.right = ks::px_definite(t.space[5]);
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.align_items = loom::style::AlignItems::FlexStart;
    s.justify_content = loom::style::AlignContent::Start;
    s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    // Caps the full width set above: with a 16 px rem the section stops at 1024 px, while a 900 px
    // panel is still filled.
    s.max_size.width = loom::geometry::Length(loom::geometry::FixedLength::rems(64));
    s.gap.width = ks::px_definite(t.space[1]);
    s.gap.height = ks::px_definite(t.space[1]);
  });
}

// The fields depend on each other: no wrapping keeps the text on one line, hidden overflow clips
// it at the box, and the ellipsis marks the cut. If wrapping were allowed, long text would run on
// to more lines instead.
StyleRefinement truncate_style(StyleRefinement r) {
  r.justify_content = loom::style::AlignContent::Start;
  r.text.white_space = loom::style::WhiteSpace::Nowrap;
  r.overflow.x = loom::style::Overflow::Hidden;
  r.overflow.y = loom::style::Overflow::Hidden;
  r.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
  return r;
}

// Being in rems, the size follows the window's base size: 14 px at a 16 px rem.
StyleRefinement small_text_style(StyleRefinement r) {
  r.text.font_size = loom::geometry::AbsoluteLength(loom::geometry::FixedLength::rems(0.875f));
  return r;
}

// Both fields come from the same string, so when the text changes, call this again instead of
// replacing `text` alone.
MarkdownTextSource markdown_text_source(const xstd::SharedString& text) {
  return {text, headless::components::rich_text::rich_text::markdown::markdown_to_markup(text.view())};
}

}  // namespace quorvel_ui::components::form
