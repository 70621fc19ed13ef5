/*
 * Builds the small elements that model rows and the empty list are put together from. Icons go
 * through ai_icon_at, which fixes their size, and the modality row and the reasoning badge line
 * such icons up with the same gap. The inbox placeholder differs: it uses a tabler icon sized in
 * rems and lets the caller restyle it.
 */
#include "ai-ui/components/provider_model_select/model_row.h"

#include "ai-icons/ai_icon_svg.h"
#include "loom/components/empty.h"
#include "tabler-icons/tabler_icon.h"

namespace ai_ui::components::provider_model_select {

using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;

namespace {

// Sets the gap on both axes, so the spacing would also hold between lines if a row were made to
// wrap.
void row_with_gap(StyleRefinement& s, float gap_rems) {
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Row;
  s.gap.width = FixedLength::rems(gap_rems);
  s.gap.height = FixedLength::rems(gap_rems);
}

}  // namespace

loom::element::AnyElement ai_icon_at(ai_icons::AiIcon icon, float size) {
  return ai_icons::ai_icon_svg(icon)
      .style([size](StyleRefinement& s) {
        s.size.width = Length(loom::geometry::px(size));
        s.size.height = Length(loom::geometry::px(size));
        // A flex item may shrink below its set width by default; zero keeps the icon square when a
        // long model name crowds the row.
        s.flex_shrink = 0;
      })
      .into_element();
}

loom::components::Div model_modalities_row(const std::vector<ai_icons::Modality>& input_modalities,
                                           const std::vector<ai_icons::Modality>& output_modalities) {
  // Returning early avoids an arrow standing alone between two empty lists.
  if (input_modalities.empty() && output_modalities.empty()) return loom::components::div();
  constexpr float kIcon = 14.0f;
  auto row = loom::components::div().style([](StyleRefinement& s) {
    row_with_gap(s, 0.25f);
    s.align_items = loom::style::AlignItems::Center;
  });
  // The order of the pushes is the order on screen: inputs Text and Image with output Text give
  // four children, namely Text, Image, Arrow, Text.
  for (auto m : input_modalities) row.children.push_back(ai_icon_at(ai_icons::modality_icon(m), kIcon));
  row.children.push_back(ai_icon_at(ai_icons::AiIcon::Arrow, kIcon));
  for (auto m : output_modalities) row.children.push_back(ai_icon_at(ai_icons::modality_icon(m), kIcon));
  return row;
}

loom::element::AnyElement model_reasoning_badge(bool is_reasoning_supported) {
  // The caller can add the result as a child in either case, as an unsupported model yields an
  // empty element and not a null one.
  if (!is_reasoning_supported) return loom::components::empty();
  return loom::components::div()
      .style([](StyleRefinement& s) {
        row_with_gap(s, 0.25f);
        // The margin belongs to the badge and not to the row around it, so it vanishes together
        // with the badge.
        s.margin.left = Length(FixedLength::rems(0.5f));
        s.align_items = loom::style::AlignItems::Center;
      })
      .child(ai_icon_at(ai_icons::AiIcon::Reasoning, 14.0f))
      .into_element();
}

loom::components::Div model_list_empty_placeholder(loom::components::Div div, const loom::style::StyleModifier& icon_style) {
  auto icon = loom::components::svg()
                  .with_path(xstd::SharedString::from_static(tabler_icons::tabler_icon_asset_path(tabler_icons::TablerIcon::Inbox)))
                  .style([&](StyleRefinement& s) {
                    s.size.width = Length(FixedLength::rems(2));
                    s.size.height = Length(FixedLength::rems(2));
                    // The modifier may be unset. It is run on a blank refinement and merged after
                    // the 2 rem size, so what it sets wins and what it leaves alone keeps the
                    // values above.
                    if (icon_style) s.refine((*icon_style)(StyleRefinement {}));
                  });
  return std::move(div)
      .style([](StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.align_items = loom::style::AlignItems::Center;
        s.align_content = loom::style::AlignContent::Center;
        s.justify_content = loom::style::AlignContent::Center;
        s.opacity = 0.5f;
        s.size.height = Length(FixedLength::rems(8));
        s.min_size.width = Length(FixedLength::rems(12));
      })
      .child(std::move(icon).into_element());
}

}  // namespace ai_ui::components::provider_model_select
