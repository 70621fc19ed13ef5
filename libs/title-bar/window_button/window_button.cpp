/*
 * Builds one caption button as a flex box with a centred icon inside it. The kind chosen at
 * construction decides all that differs between buttons: the glyph, the element id, the hover
 * colour and the window control area. Small lookups turn the kind into those values and render()
 * puts them together, so a new kind needs a case in each lookup.
 */
#include "title-bar/window_button/window_button.h"

#include "color/color.h"
#include "loom/components/div.h"
#include "loom/components/svg.h"
#include "lucide-icons/lucide_icon.h"
#include "lucide-icons/lucide_icon_svg.h"

namespace title_bar::window_button {

namespace {

using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::geometry::px;
using lucide_icons::LucideIcon;

constexpr const char* kComponentName = "title_bar::window_button::window_button::WindowIcon";

// The glyph's edge: the caption glyphs' font size.
constexpr float kGlyphSize = 10;

LucideIcon glyph(WindowIconKind kind) {
  switch (kind) {
    case WindowIconKind::Minimize: return LucideIcon::Minus;
    case WindowIconKind::Restore: return LucideIcon::Copy;
    case WindowIconKind::Maximize: return LucideIcon::Square;
    case WindowIconKind::Close: return LucideIcon::X;
  }
  // Reached only by a value outside the four enumerators, such as one made by a cast. With no
  // default label in the switch, compilers can still warn when a new kind is left out.
  return LucideIcon::X;
}

// The element id: a static text, so that no frame allocates it.
xstd::SharedString id_name(WindowIconKind kind) {
  switch (kind) {
    case WindowIconKind::Minimize: return "Minimize";
    case WindowIconKind::Restore: return "Restore";
    case WindowIconKind::Maximize: return "Maximize";
    case WindowIconKind::Close: return "Close";
  }
  return "Close";
}

// Scales the bytes to the 0 to 1 range before converting: an alpha of 16 becomes 16 / 255, about
// 0.063, and 255 becomes exactly 1.
color::Hsla to_hsla(ByteRgba c) {
  return color::Rgba {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}.to_hsla();
}

}  // namespace

// The SharedString is a temporary, so the view relies on id_name() returning static text.
std::string_view window_icon_name(WindowIconKind kind) { return id_name(kind).view(); }

loom::window::WindowControlArea window_icon_area(WindowIconKind kind) {
  switch (kind) {
    case WindowIconKind::Minimize: return loom::window::WindowControlArea::Min;
    // Both kinds share one area because they are two faces of the same button.
    case WindowIconKind::Restore:
    case WindowIconKind::Maximize: return loom::window::WindowControlArea::Max;
    case WindowIconKind::Close: return loom::window::WindowControlArea::Close;
  }
  return loom::window::WindowControlArea::Close;
}

std::string_view window_icon_asset_path(WindowIconKind kind) { return lucide_icons::lucide_icon_asset_path(glyph(kind)); }

// The same for every kind; the div made in render() carries the id that tells the buttons apart.
std::optional<loom::element::ElementId> WindowIcon::id() const { return loom::element::ElementId::name(kComponentName); }

loom::element::AnyElement WindowIcon::render(loom::window::Window&, loom::app::App&) {
  // Close has a hover colour of its own, but the pressed tint is the same for all kinds. The
  // closures below capture both colours by value, so they do not depend on these locals.
  const color::Hsla hover = to_hsla(m_kind == WindowIconKind::Close ? kCloseHover : kHover);
  const color::Hsla pressed = to_hsla(kPressed);
  auto icon = lucide_icons::lucide_icon_svg(glyph(m_kind)).style([](loom::style::StyleRefinement& s) {
    s.size.width = Length(px(kGlyphSize));
    s.size.height = Length(px(kGlyphSize));
  });
  auto button = loom::components::div()
                    .with_id(loom::element::ElementId::name(id_name(m_kind)))
                    .style([](loom::style::StyleRefinement& s) {
                      s.size.width = Length(px(35));
                      s.size.height = Length(DefiniteLength::fraction(1));
                      s.display = loom::style::Display::Flex;
                      s.align_items = loom::style::AlignItems::Center;
                      s.align_content = loom::style::AlignContent::Center;
                      s.justify_content = loom::style::AlignContent::Center;
                      s.text.font_size = loom::geometry::AbsoluteLength::pixels(kGlyphSize);
                      s.mouse_cursor = loom::style::CursorStyle::PointingHand;
                    })
                    .hover([hover](loom::style::StyleRefinement& s) { s.background = loom::style::Background::solid(hover); })
                    .active([pressed](loom::style::StyleRefinement& s) {
                      s.background = loom::style::Background::solid(pressed);
                    })
                    .child(std::move(icon).into_element());
  // Set while the button is still a local value, since the next line moves it away.
  button.interactivity.window_control_area = window_icon_area(m_kind);
  return std::move(button).into_element();
}

}  // namespace title_bar::window_button
