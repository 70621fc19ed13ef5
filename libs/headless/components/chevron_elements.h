#pragma once
// ChevronElements: the application global with the two chevrons that
// collapsible rows draw, pointing right (closed) and down (open). Start-up
// installs them from the styled kit's icon set.
//
// Elements live in one frame's arena, so the global keeps builders that
// make a fresh element each time one is shown.

#include <functional>

#include "loom/element/any_element.h"

namespace headless::components {

struct ChevronElements {
  using Builder = std::function<loom::element::AnyElement()>;
  Builder right;
  Builder down;
};

}  // namespace headless::components
