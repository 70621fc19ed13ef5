#pragma once
// AsyncPattern: a text animation that says work is under way: one frame of
// a list of static texts at a time, each for 150 ms, round and round for as
// long as it is drawn. It keeps no state: the frame shown follows from the
// time since its animation started.
//
//   AsyncPattern {style, {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"}}.into_element()

#include <cstddef>
#include <utility>
#include <vector>

#include "loom/components/delegating_element.h"
#include "loom/element/drawable.h"
#include "loom/style/style.h"
#include "xstd/shared_string.h"

namespace headless::components::async_pattern {

// floor(progress × n) saturated to an unsigned index, modulo n; so a
// progress of exactly 1 shows the first frame.
std::size_t frame_index(float progress, std::size_t n);

struct AsyncPattern : loom::components::DelegatingElement {

  loom::style::StyleRefinement style;
  // Static texts: no allocation per frame.
  std::vector<xstd::SharedString> frames;

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

}  // namespace headless::components::async_pattern
