/*
 * Writes fixed layout values into a style and hands it back. The StyleRefinement steps take the
 * style by value and change only the fields they name, so whatever the caller set elsewhere
 * survives and steps can be applied one after another. A size picks the numbers, either straight
 * from a table of rems or as an index that is then looked up in the caller's space scale.
 */
#include "headless/style_steps.h"

#include <array>
#include <string>

#include "xstd/panic.h"

namespace headless {

namespace {

using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;

// A span's operator[] does not check its index, so the test has to come first. The longest reach
// is select_item_row_style from size 2 up, which reads index 4 + 2 = 6 and so needs a scale of at
// least seven steps.
float at(std::span<const float> space, std::size_t index) {
  if (index >= space.size()) {
    xstd::panic("space scale index " + std::to_string(index) + " is out of range (the scale has " +
                std::to_string(space.size()) + " steps)");
  }
  return space[index];
}

// Must run before a size indexes one of the five-entry tables, since std::array's operator[] does
// not check either.
void check_size(std::uint8_t size) {
  if (size > 4) xstd::panic("drawer size " + std::to_string(size) + " is out of range (0 to 4)");
}

void padding_all(StyleRefinement& s, float p) {
  const auto v = DefiniteLength::pixels(p);
  s.padding = {v, v, v, v};
}

}  // namespace

loom::components::Div black_background_step(loom::components::Div div) {
  return std::move(div).style([](loom::style::StyleRefinement& s) {
    s.background = loom::style::Background::solid(color::Hsla::black());
  });
}

StyleRefinement drawer_content_size_style(StyleRefinement style, std::uint8_t side, std::uint8_t size) {
  check_size(size);
  constexpr std::array<float, 5> kRems {20, 23.75f, 27.5f, 38.75f, 48.75f};
  const Length length(loom::geometry::FixedLength::rems(kRems[size]));
  const Length full(DefiniteLength::fraction(1));
  const Length most(DefiniteLength::fraction(0.8f));
  // Every side other than 0 and 1 takes the else branch. Only one axis of max_size is set; the
  // other keeps the caller's limit. Side 0 at size 1 gives a height of 23.75 rem, capped at 80 %.
  if (side == 0 || side == 1) {
    style.size.height = length;
    style.size.width = full;
    style.max_size.height = most;
  } else {
    style.size.width = length;
    style.size.height = full;
    style.max_size.width = most;
  }
  return style;
}

StyleRefinement drawer_top_section_padding_style(StyleRefinement style, std::uint8_t size, std::span<const float> space) {
  check_size(size);
  constexpr std::array<std::size_t, 5> kIndex {3, 3, 4, 4, 5};
  padding_all(style, at(space, kIndex[size]));
  style.display = loom::style::Display::Flex;
  style.flex_direction = loom::style::FlexDirection::Row;
  style.align_items = loom::style::AlignItems::Center;
  style.justify_content = loom::style::AlignContent::SpaceBetween;
  return style;
}

StyleRefinement drawer_section_vertical_padding_style(StyleRefinement style, std::uint8_t size, float a, float b) {
  check_size(size);
  const auto v = DefiniteLength::pixels(size <= 1 ? a : b);
  style.padding.top = v;
  style.padding.bottom = v;
  return style;
}

StyleRefinement select_item_row_style(StyleRefinement style, std::uint8_t size, std::span<const float> space) {
  // Sizes from 2 up share k = 2, so no size is refused here: size 4 takes its height from space[6]
  // and its right padding from space[5].
  const std::size_t k = size <= 1 ? size : 2;
  style.display = loom::style::Display::Flex;
  style.flex_direction = loom::style::FlexDirection::Row;
  style.align_items = loom::style::AlignItems::Center;
  style.justify_content = loom::style::AlignContent::Start;
  style.size.height = Length(loom::geometry::Pixels(at(space, 4 + k)));
  style.padding.right = DefiniteLength::pixels(at(space, 3 + k));
  style.padding.left = DefiniteLength::pixels(0);
  return style;
}

StyleRefinement select_item_indicator_style(StyleRefinement style, std::uint8_t size, std::span<const float> space) {
  const float side = at(space, size == 0 ? 3 : 4);
  style.display = loom::style::Display::Flex;
  style.flex_direction = loom::style::FlexDirection::Row;
  style.align_items = loom::style::AlignItems::Center;
  style.justify_content = loom::style::AlignContent::Center;
  style.size.width = Length(loom::geometry::Pixels(side));
  style.size.height = Length(loom::geometry::Pixels(side));
  return style;
}

}  // namespace headless
