#pragma once
// SelectElements: the application global with the select components' two
// optional decorations: the icon a styled select trigger appends after its
// label, and the mark copied into the selected item's row. Headless
// initialisation installs it with both absent.
//
// Elements live in one frame's arena, so the global keeps builders that
// make a fresh element each time one is shown.

#include <functional>
#include <optional>

#include "loom/element/any_element.h"

namespace headless::components::select {

struct SelectElements {
  using Builder = std::function<loom::element::AnyElement()>;
  std::optional<Builder> trigger_icon;
  std::optional<Builder> selected_item_mark;
};

}  // namespace headless::components::select
