/*
 * Supplies the layout pieces that settings sections are put together from: a titled section, a row
 * of label and control, and the column around them. Each function starts from an empty div, sets
 * its style and returns it by value, so callers go on chaining children. No state is kept between
 * calls; colours and sizes come from the theme passed in or from fixed values here.
 */
#include "quorvel-ui/xsettings/settings_rows.h"

#include "loom/text/span.h"
#include "quorvel-ui/components/form/form_styles.h"

namespace quorvel_ui::xsettings {

namespace {
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
namespace form = components::form;
}  // namespace

loom::components::Div settings_section(xstd::SharedString title, const theme::Theme& theme) {
  return form::settings_section_content_style(loom::components::div(), theme)
      .child(loom::components::div().child(loom::text::span(std::move(title))).into_element());
}

loom::components::Div settings_row(xstd::SharedString label, loom::element::AnyElement control, const theme::Theme& theme,
                                   SettingsRowOptions options) {
  // The shared row style goes on first, so the fields set in this closure override it;
  // options.last relies on that to remove the bottom border.
  auto row = form::settings_row_style(loom::components::div(), theme).style([&](StyleRefinement& s) {
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
    s.justify_content = loom::style::AlignContent::SpaceBetween;
    if (options.indented) s.padding.left = DefiniteLength(loom::geometry::FixedLength::rems(1));
    if (options.last) s.border_widths.bottom = loom::geometry::AbsoluteLength(loom::geometry::px(0));
  });
  // With an empty name bounds_name is left as it was.
  if (!options.name.empty()) row.interactivity.bounds_name = options.name;
  auto text = loom::components::div()
                  .style([](StyleRefinement& s) {
                    s = form::small_text_style(std::move(s));
                    s.flex_grow = 1;
                    s.flex_shrink = 1;
                    // A zero basis with grow 1 makes the label's width come from the free space
                    // and not from its text length.
                    s.flex_basis = Length(DefiniteLength::fraction(0));
                    // Stops a wide control from squeezing the label: with 500 px inside the row,
                    // the label keeps at least 300 px.
                    s.min_size.width = Length(DefiniteLength::fraction(0.6f));
                  })
                  .child(loom::text::span(std::move(label)));
  return std::move(row).child(std::move(text).into_element()).child(std::move(control));
}

loom::components::Div settings_column(float vertical_inset) {
  return loom::components::div().style([vertical_inset](StyleRefinement& s) {
    s.size.width = Length(DefiniteLength::fraction(1));
    s.size.height = Length(DefiniteLength::fraction(1));
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.align_items = loom::style::AlignItems::Center;
    s.padding.top = DefiniteLength(loom::geometry::px(vertical_inset));
    s.padding.bottom = DefiniteLength(loom::geometry::px(vertical_inset));
  });
}

}  // namespace quorvel_ui::xsettings
