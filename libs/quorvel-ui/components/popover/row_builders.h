#pragma once
// The parts the application's menu and select rows are made of: a text
// label as the row's children and the choice's callback as its click (a
// pointer click or enter on the highlighted row).

#include <functional>
#include <memory>

#include "loom/components/interactivity.h"
#include "loom/text/span.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::popover {

using RowClick =
    std::shared_ptr<const std::function<void(const loom::components::ClickEvent&, loom::window::Window&, loom::app::App&)>>;

template <class Row>
std::shared_ptr<const std::function<loom::element::AnyElement(const Row&, loom::window::Window&, loom::app::App&)>>
text_row_children(xstd::SharedString label) {
  return std::make_shared<const std::function<loom::element::AnyElement(const Row&, loom::window::Window&, loom::app::App&)>>(
      [label = std::move(label)](const Row&, loom::window::Window&, loom::app::App&) { return loom::text::span(label); });
}

// None for no callback.
inline RowClick row_click(std::function<void(loom::window::Window&, loom::app::App&)> on_choose) {
  if (!on_choose) return nullptr;
  return std::make_shared<const std::function<void(const loom::components::ClickEvent&, loom::window::Window&, loom::app::App&)>>(
      [on_choose = std::move(on_choose)](const loom::components::ClickEvent&, loom::window::Window& w, loom::app::App& a) {
        on_choose(w, a);
      });
}

}  // namespace quorvel_ui::components::popover
