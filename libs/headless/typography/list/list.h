#pragma once
// List: the headless typography list: a column of ListItem rows numbered
// from `start` (0 when absent) or bulleted by `depth`. No colours or fonts
// of its own; the kits style it through `style`.
//
//   List list;
//   list.start = 1;
//   list.kind = 1;  // numbered
//   list.children.push_back(span("first"));
//   parent.child(std::move(list).into_element());

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "headless/typography/list/list_item/list_item.h"

namespace headless::typography::list {

class List : public loom::components::DelegatingElement {
 public:
  std::optional<std::uint64_t> start;
  loom::style::StyleRefinement style;
  std::size_t depth { 0 };
  std::uint8_t kind { list_item::kBulleted };
  std::vector<loom::element::AnyElement> children;

  std::optional<loom::element::ElementId> id() const { return std::nullopt; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
  loom::element::AnyElement into_element() &&;
};

}  // namespace headless::typography::list
