#pragma once
// ListItem: one row of a typography list: its marker (a bullet by depth, or
// the item's number and a full stop) in a box at least 1 rem wide that never
// wraps, then the item's content.

#include <cstddef>
#include <cstdint>
#include <string>

#include "loom/components/delegating_element.h"
#include "loom/element/any_element.h"
#include "loom/style/style.h"

namespace headless::typography::list::list_item {

// The kind byte of a bulleted list; every other value numbers its items.
inline constexpr std::uint8_t kBulleted = 2;

// "▪", "•", "◦", "‣", "⁃", then "▪" again from depth 5 on.
std::string_view bullet_for_depth(std::size_t depth);
// The bullet for a bulleted kind, else "{number}.".
std::string marker_text(std::uint8_t kind, std::size_t depth, std::uint64_t number);

class ListItem : public loom::components::DelegatingElement {
 public:
  loom::style::StyleRefinement style;
  std::uint64_t number { 0 };
  std::size_t depth { 0 };
  std::uint8_t kind { kBulleted };
  loom::element::AnyElement content;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() &&;
};

}  // namespace headless::typography::list::list_item
