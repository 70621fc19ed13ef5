#pragma once
// TextInputElement: the last child of a text input's div. It sizes the
// input (one line, or at least its visible rows), lays the text out, keeps
// the cursor in view and finds the visible rows at prepaint; at paint it
// draws the selection's outline below the text and the cursor above it,
// registers the input handler while focused and the drag listener that
// extends a mouse selection.
//
//   div.child(TextInputElement(renderer).into_element());

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "headless/components/text_input/input_handler.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "loom/element/drawable.h"

namespace headless::components::text_input {

class TextInputElement {
 public:
  struct RequestLayoutState {
    loom::element::AnyElement cursor;
    loom::element::AnyElement selection;
  };
  struct PrepaintState {};

  explicit TextInputElement(loom::app::Entity<TextInputRenderer> input) : m_input(std::move(input)) {}

  std::optional<loom::element::ElementId> id() const { return std::nullopt; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&,
                         loom::element::Bounds<loom::element::Pixels> bounds, RequestLayoutState& state,
                         loom::window::Window& window, loom::app::App& app);
  void paint(const std::optional<loom::element::GlobalElementId>&, loom::element::Bounds<loom::element::Pixels> bounds,
             RequestLayoutState& state, PrepaintState&, loom::window::Window& window, loom::app::App& app);

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

 private:
  loom::app::Entity<TextInputRenderer> m_input;
};

// Runs `f(TextInputRenderer&, TextInputHost&)` with the renderer leased and a
// host over the window.
void lease(const loom::app::Entity<TextInputRenderer>& input, loom::window::Window& window, loom::app::App& app,
           const std::function<void(TextInputRenderer&, TextInputHost&)>& f);

// The handler a focused input registers with its window: it leases the
// renderer inside or outside an application update, and does nothing once
// the input is gone or no longer focused.
std::unique_ptr<TextInputHandler> make_input_handler(const loom::app::Entity<TextInputRenderer>& input,
                                                     loom::window::Window& window, loom::app::App& app);

}  // namespace headless::components::text_input
