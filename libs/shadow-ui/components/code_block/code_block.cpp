/*
 * Builds and dresses code blocks from the theme. One function turns a rich text tag and its code
 * into a headless block with a resting box; another pushes the outer, header and body refinements
 * and installs a copy button. Those refinements and the button's text are taken from the block at
 * the time of the call, so its text, role and radius must be set beforehand.
 */
#include "shadow-ui/components/code_block/code_block.h"

#include "headless/components/kit_style.h"
#include "headless/components/toast_frame.h"
#include "loom/app/app.h"
#include "lucide-icons/lucide_icon.h"

namespace shadow_ui::components::code_block {

namespace {

using loom::geometry::FixedLength;
using loom::style::StyleRefinement;
using theme::Theme;
namespace ks = headless::components::kit_style;

loom::geometry::AbsoluteLength rems(float v) { return loom::geometry::AbsoluteLength::rems(v); }

void padding(StyleRefinement& r, float vertical, float horizontal) {
  r.padding.top = ks::px_definite(vertical);
  r.padding.bottom = ks::px_definite(vertical);
  r.padding.left = ks::px_definite(horizontal);
  r.padding.right = ks::px_definite(horizontal);
}

void hide_overflow(StyleRefinement& r) {
  r.overflow.x = loom::style::Overflow::Hidden;
  r.overflow.y = loom::style::Overflow::Hidden;
}

}  // namespace

CodeBlock shadow_ui_rich_text_code_block(const headless::components::rich_text::rich_text::CodeBlockTag& tag,
                                         xstd::SharedString code, const Theme& t) {
  CodeBlock block = CodeBlock::make(
      loom::element::ElementId::named_integer("shadow_ui::components::code_block", tag.rich_text_ix.utf8_ix));
  block.text = std::move(code);
  block.language = headless::components::code_block::language_byte(tag.syntax_name);
  // A tag without a layout cell leaves the block with the one it got from make.
  if (tag.span_layout) block.span_layout = tag.span_layout;
  // The reference points into the block, so the settings below land on it directly.
  StyleRefinement& r = *block.base.interactivity.base_style;
  r.text.white_space = loom::style::WhiteSpace::Nowrap;
  hide_overflow(r);
  ks::set_corner_radii(r, t.radius_step3(theme::RadiusKind::ThemeDefault, 0));
  r.background = ks::solid(t.polychromy().muted_scale.step(3));
  r.margin.bottom = loom::geometry::Length(FixedLength::rems(1));
  return block;
}

StyleRefinement shadow_ui_code_block_outer_style(const CodeBlock& block, const Theme& t) {
  StyleRefinement r;
  r.text.font_size = rems(0.875f);
  r.corner_superellipse = 0.5f;
  headless::components::border_all(r, 1);
  r.border_color = Theme::role_border_color(t.polychromy(), block.role);
  // Step 6 goes with the block's own radius kind, whereas the resting box of a rich text block
  // uses the theme's default kind.
  ks::set_corner_radii(r, button::shadow_ui_radius(t, block.radius, 6));
  hide_overflow(r);
  return r;
}

// Takes no block because the header looks the same for each role; only the bottom width is set,
// which leaves a single rule between header and body.
StyleRefinement shadow_ui_code_block_header_style(const Theme& t) {
  StyleRefinement r;
  r.text.font_size = rems(0.875f);
  r.border_widths.bottom = ks::px_absolute(1);
  r.border_color = t.polychromy().border;
  padding(r, t.space[1], t.space[3]);
  return r;
}

StyleRefinement shadow_ui_code_block_body_style(const CodeBlock& block, const Theme& t) {
  StyleRefinement r;
  r.text.font_size = rems(0.875f);
  // Stated outright because the base box of a rich text block asks for Nowrap.
  r.text.white_space = loom::style::WhiteSpace::Normal;
  r.background = ks::solid(Theme::role_tint(t.polychromy(), block.role));
  // The same padding as the header's, so the code starts in line with the header's content.
  padding(r, t.space[1], t.space[3]);
  return r;
}

button::Button shadow_ui_copy_button(xstd::SharedString text) {
  auto b = button::Button::make(loom::element::ElementId::name("Copy")).icon(lucide_icons::LucideIcon::Copy);
  b.button.size = button::ButtonSize::Size1;
  b.button.variant = button::ButtonVariant::Text;
  // Placed among the hover modifiers, so the resting style keeps its own cursor.
  loom::style::push_modifier(b.button.hover_modifiers, ks::refining_in_place([](StyleRefinement& r) {
                               r.mouse_cursor = loom::style::CursorStyle::PointingHand;
                             }));
  // The listener owns the text, so the button does not depend on the block staying alive. The
  // capture is const and each click builds a fresh string from it, so repeated clicks write the
  // same content.
  b.button.base->click_listeners.push_back(
      [text = std::move(text)](const loom::components::ClickEvent&, loom::window::Window&, loom::app::App& app) {
        app.platform().write_clipboard(loom::platform::ClipboardItem::text(std::string(text.view())));
      });
  return b;
}

// Modifiers are appended while the trailing element is replaced, so a second call on the same
// block would stack the three styles but still leave one copy button.
void shadow_ui_code_block_styles(CodeBlock& block, const Theme& t) {
  using loom::style::push_modifier;
  push_modifier(block.outer_style_modifiers, ks::refining(shadow_ui_code_block_outer_style(block, t)));
  push_modifier(block.header_style_modifiers, ks::refining(shadow_ui_code_block_header_style(t)));
  push_modifier(block.body_style_modifiers, ks::refining(shadow_ui_code_block_body_style(block, t)));
  auto holder = loom::components::div();
  {
    StyleRefinement& s = *holder.interactivity.base_style;
    s.display = loom::style::Display::Flex;
    s.align_items = loom::style::AlignItems::Center;
    s.justify_content = loom::style::AlignContent::Center;
  }
  // Passes a copy of the text, since the block still needs its own to render.
  holder.children.push_back(shadow_ui_copy_button(block.text).into_element());
  block.header_trailing = std::move(holder).into_element();
}

}  // namespace shadow_ui::components::code_block
