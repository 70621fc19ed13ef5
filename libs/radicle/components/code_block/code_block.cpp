/*
 * Dresses a headless code block from the Theme and gives it a copy button. One entry point assigns
 * the frame, header and body lists, then builds the button from the block's text. The three fill
 * functions share the same accent and radius helpers, which keeps their lines in one scale and
 * their corners on one curve. The button is itself a headless button, dressed by the kit's button
 * styles once its fields are set.
 */
#include "radicle/components/code_block/code_block.h"

#include <string>

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "loom/platform/clipboard.h"
#include "radicle/components/button/button.h"
#include "radicle/components/icon/icon.h"

namespace radicle::components::code_block {

namespace {
namespace ks = headless::components::kit_style;
using headless::components::button::ButtonSize;
using headless::components::button::ButtonVariant;
using loom::geometry::AbsoluteLength;
using loom::style::StyleRefinement;

// ByRole leaves the choice of scale to the block's role, since the block passes no colour of its
// own.
const theme::ColorScale& accent(const HeadlessCodeBlock& block, const theme::Theme& t) {
  return theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, block.role);
}
float radius(const HeadlessCodeBlock& block, const theme::Theme& t) {
  return t.radius_step3(block.radius, block.custom_radius);
}
void small_text(StyleRefinement& r) { r.text.font_size = AbsoluteLength::rems(0.875f); }
void section_padding(StyleRefinement& r) {
  r.padding.top = ks::px_definite(8);
  r.padding.bottom = ks::px_definite(8);
  r.padding.left = ks::px_definite(16);
  r.padding.right = ks::px_definite(16);
}

}  // namespace

void fill_code_block_frame(StyleRefinement& r, const HeadlessCodeBlock& block, const theme::Theme& t) {
  ks::set_corner_radii(r, radius(block, t));
  // Drawn as a shadow, the ring takes no room in the layout, unlike the header's bottom border.
  r.box_shadow = { ks::ring(accent(block, t).alpha_step(5)) };
  r.text.color = accent(block, t).alpha_step(11);
  small_text(r);
}

void fill_code_block_header(StyleRefinement& r, const HeadlessCodeBlock& block, const theme::Theme& t) {
  small_text(r);
  r.border_widths.bottom = ks::px_absolute(1);
  r.border_color = accent(block, t).alpha_step(5);
  // The top corners repeat the frame's radius so that the header follows its curve; the body does
  // the same at the bottom.
  const AbsoluteLength corner = ks::px_absolute(radius(block, t));
  r.corner_radii.top_left = corner;
  r.corner_radii.top_right = corner;
  section_padding(r);
}

void fill_code_block_body(StyleRefinement& r, const HeadlessCodeBlock& block, const theme::Theme& t) {
  small_text(r);
  r.background = ks::solid(accent(block, t).alpha_step(2));
  const AbsoluteLength corner = ks::px_absolute(radius(block, t));
  r.corner_radii.bottom_left = corner;
  r.corner_radii.bottom_right = corner;
  section_padding(r);
}

void radicle_code_block_styles(HeadlessCodeBlock& block, const theme::Theme& t) {
  block.outer_style_modifiers = { { ks::refining_in_place([&](StyleRefinement& r) { fill_code_block_frame(r, block, t); }) } };
  block.header_style_modifiers = { { ks::refining_in_place([&](StyleRefinement& r) { fill_code_block_header(r, block, t); }) } };
  block.body_style_modifiers = { { ks::refining_in_place([&](StyleRefinement& r) { fill_code_block_body(r, block, t); }) } };
  block.header_trailing = radicle_copy_button(block.text, t).into_element();
}

// The id is the same for every copy button, whatever text it holds.
headless::components::button::Button radicle_copy_button(xstd::SharedString text, const theme::Theme& t) {
  auto b = headless::components::button::Button::make(loom::element::ElementId::name("Copy"));
  b.size = ButtonSize::Size1;
  b.variant = ButtonVariant::Text;
  b.icon_only = true;
  b.children.push_back(icon::radicle_icon(radix_icons::RadixIcon::Copy, button::kIconSide));
  b.base->base_style->mouse_cursor = loom::style::CursorStyle::PointingHand;
  // The listener owns the text, so it does not depend on the block still existing, and it builds a
  // fresh string per click, so repeated clicks write the same entry.
  b.base->click_listeners.push_back([text = std::move(text)](const loom::components::ClickEvent&, loom::window::Window&,
                                                             loom::app::App& app) {
    app.platform().write_clipboard(loom::platform::ClipboardItem::text(std::string(text.view())));
  });
  // Comes last because the styles are chosen from the size, variant and other fields set above.
  button::radicle_button_styles(b, t);
  return b;
}

}  // namespace radicle::components::code_block
