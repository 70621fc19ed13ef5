/*
 * Takes a select trigger by value, dresses it and hands it back. Tooltip, width and row layout
 * come first, then a label of icon and name if a model is given, and last the button's look, which
 * is the same with or without a choice. One spacing step of the theme sets the gaps of both the
 * trigger and its label.
 */
#include "ai-ui/components/provider_model_select/provider_model_select_trigger.h"

#include "ai-icons/ai_icon.h"
#include "ai-ui/components/provider_model_select/model_row.h"
#include "loom/app/app.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/text/span.h"
#include "theme/theme.h"

namespace ai_ui::components::provider_model_select {

using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;

loom::tooltip::TooltipBuilder select_model_tooltip() {
  // The text is a constant literal that lives as long as the program, as a string made from static
  // storage needs.
  return headless::components::tooltip::text_tooltip_builder(xstd::SharedString::from_static(kSelectModelText));
}

namespace provider_model_select_trigger {

quorvel_ui::components::select::SelectTrigger render(quorvel_ui::components::select::SelectTrigger trigger,
                                                     const ai::provider::ProviderModel* selected, loom::app::App& app) {
  const float gap = app.global<theme::Theme>().space[1];
  trigger.inner().tooltip = select_model_tooltip();
  StyleRefinement& s = trigger.style_mut();
  // 14 rem wide, narrower in a row too narrow for it: its label is cut.
  s.size.width = Length(FixedLength::rems(14));
  // The zero minimum lets the trigger shrink in a flex row, and the equal maximum stops it from
  // growing. With a rem of 16 px the width is 224 px.
  s.min_size.width = Length(loom::geometry::px(0));
  s.max_size.width = Length(FixedLength::rems(14));
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Row;
  s.gap.width = DefiniteLength(loom::geometry::px(gap));
  s.gap.height = DefiniteLength(loom::geometry::px(gap));
  // A null pointer adds no child, so the trigger keeps only its own chrome.
  if (selected) {
    auto label = loom::components::div()
                     .style([gap](StyleRefinement& r) {
                       r.display = loom::style::Display::Flex;
                       r.flex_direction = loom::style::FlexDirection::Row;
                       r.align_items = loom::style::AlignItems::Center;
                       r.gap.width = DefiniteLength(loom::geometry::px(gap));
                       r.gap.height = DefiniteLength(loom::geometry::px(gap));
                       // The label takes the width the trigger has left, and that width is where
                       // the name is cut.
                       r.flex_grow = 1;
                       // One line, cut with an ellipsis inside the fixed width.
                       r.min_size.width = Length(loom::geometry::px(0));
                       r.overflow.x = loom::style::Overflow::Hidden;
                       r.text.white_space = loom::style::WhiteSpace::Nowrap;
                       r.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
                     })
                     .child(ai_icon_at(ai_icons::provider_ai_icon(selected->provider.icon()), 16.0f))
                     .child(loom::text::span(selected->model.name()));
    (void)std::move(trigger).child(std::move(label).into_element());
  }
  trigger.button.radius = theme::RadiusKind::Full;
  trigger.button.role = theme::ColorRole::Primary;
  trigger.button.variant = headless::components::button::ButtonVariant::Soft;
  return trigger;
}

}  // namespace provider_model_select_trigger

}  // namespace ai_ui::components::provider_model_select
