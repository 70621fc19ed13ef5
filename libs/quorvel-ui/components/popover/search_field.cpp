/*
 * Builds the search row at the top of a searchable popover. The content makes the text input once
 * with new_search_input and keeps it; search_field_section then wraps a new field and section
 * around that same input at each call, so the typed text outlasts a redraw.
 */
#include "quorvel-ui/components/popover/search_field.h"

#include "headless/components/kit_style.h"
#include "headless/components/text_field/text_field.h"

namespace quorvel_ui::components::popover {

namespace ks = headless::components::kit_style;

void popover_top_section_style(loom::style::StyleRefinement& s, std::uint8_t size, const theme::Theme& t) {
  // Index 2 is the third radius step. Only the top corners are rounded, as the section sits at the
  // popover's top edge.
  const float radius = t.radius_steps[2];
  s.corner_radii.top_left = loom::geometry::AbsoluteLength(loom::geometry::px(radius));
  s.corner_radii.top_right = loom::geometry::AbsoluteLength(loom::geometry::px(radius));
  // Size 0 takes the first space step, and any other size the second.
  const float vertical = t.space[size == 0 ? 0 : 1];
  s.padding.top = ks::px_definite(vertical);
  s.padding.bottom = ks::px_definite(vertical);
  s.padding.left = ks::px_definite(t.space[2]);
  s.padding.right = ks::px_definite(t.space[2]);
  s.border_widths.bottom = loom::geometry::AbsoluteLength(loom::geometry::px(1));
  s.border_color = theme::gray_scale(t.scales).step(7);
}

loom::entity::Entity<headless::components::text_input::TextInputRenderer> new_search_input(
    const loom::focus::FocusHandle& popover_focus, loom::app::App& app) {
  auto input = headless::components::text_field::new_text_input_renderer(app);
  // The input takes over the popover's handle, so the two are one focus target and focus need not
  // be moved to the field separately.
  input.update(app, [&](headless::components::text_input::TextInputRenderer& r, auto&) { r.focus_handle = popover_focus; });
  return input;
}

loom::element::AnyElement search_field_section(
    const loom::entity::Entity<headless::components::text_input::TextInputRenderer>& input,
    std::optional<xstd::SharedString> placeholder, std::uint8_t size, std::optional<loom::element::AnyElement> trailing,
    loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  auto field = headless::components::text_field::TextField::make(loom::element::ElementId::name("search_field"));
  field.config.placeholder = std::move(placeholder);
  // The field is new at each call; the text and caret belong to `input`.
  field.renderer = input;
  // Lets the field take the width that `trailing` leaves, or the whole row when there is none.
  field.config.base->base_style->flex_grow = 1;
  auto section = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    popover_top_section_style(s, size, t);
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
  });
  section.children.push_back(std::move(field).into_element());
  if (trailing) section.children.push_back(std::move(*trailing));
  return std::move(section).into_element();
}

}  // namespace quorvel_ui::components::popover
