/*
 * Builds one list row as a flex row of two parts, a marker box and the caller's content, and hands
 * it to layout_child. The marker's text comes from marker_text, which picks a bullet by depth or
 * writes the number.
 */
#include "headless/typography/list/list_item/list_item.h"

#include <fmt/format.h>

#include "loom/components/div.h"
#include "loom/text/span.h"

namespace headless::typography::list::list_item {

namespace {
constexpr const char* kComponentName = "headless::typography::list::list_item::list_item::ListItem";
}

std::string_view bullet_for_depth(std::size_t depth) {
  switch (depth) {
    case 1: return "\u2022";
    case 2: return "\u25E6";
    case 3: return "\u2023";
    case 4: return "\u2043";
    // Covers depth 0 as well as 5 and above.
    default: return "\u25AA";
  }
}

std::string marker_text(std::uint8_t kind, std::size_t depth, std::uint64_t number) {
  // A bulleted row ignores its number. Any other kind ignores the depth, so kind 1 with number 3
  // gives "3.".
  if (kind == kBulleted) return std::string(bullet_for_depth(depth));
  return fmt::format("{}.", number);
}

std::optional<loom::element::ElementId> ListItem::id() const { return loom::element::ElementId::name(kComponentName); }

std::pair<loom::element::LayoutId, ListItem::RequestLayoutState> ListItem::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  auto marker = loom::components::div()
                    .style([](loom::style::StyleRefinement& s) {
                      // A minimum and not a fixed width: short markers leave the content aligned,
                      // while a long number can widen its box.
                      s.min_size.width = loom::geometry::Length(loom::geometry::FixedLength::rems(1));
                      s.text.white_space = loom::style::WhiteSpace::Nowrap;
                    })
                    .child(loom::text::span(xstd::SharedString(marker_text(kind, depth, number))))
                    .into_element();
  auto row = loom::components::div()
                 .style([&](loom::style::StyleRefinement& s) {
                   s.display = loom::style::Display::Flex;
                   s.flex_direction = loom::style::FlexDirection::Row;
                   s.flex_grow = 1.0f;
                   // Refined last, so the caller can override the direction or the growth set
                   // above.
                   s.refine(style);
                 })
                 .child(std::move(marker))
                 .child(std::move(content))
                 .into_element();
  return layout_child(std::move(row), window, app);
}

loom::element::AnyElement ListItem::into_element() && { return loom::element::make_element(std::move(*this)); }

}  // namespace headless::typography::list::list_item
