#pragma once
// StrElement: a static text used as an element, with no id, style or
// listeners of its own. It lays out as one line of the current text style.
// NOTE: the window has no text system to shape with yet; until it has, the
// line takes no width and paints nothing, and the text is only held.

#include <optional>
#include <utility>

#include "loom/element/drawable.h"
#include "xstd/shared_string.h"

namespace loom::components {

struct StrElement {
  struct RequestLayoutState {};
  struct PrepaintState {};
  xstd::SharedString text;

  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>,
                         RequestLayoutState&, window::Window&, app::App&) {
    return {};
  }
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>, RequestLayoutState&,
             PrepaintState&, window::Window&, app::App&) {}
};

inline element::AnyElement str_element(xstd::SharedString text) { return element::make_element(StrElement {std::move(text)}); }

}  // namespace loom::components
