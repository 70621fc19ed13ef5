#pragma once
// TypstElement: one LaTeX formula in rendered text. At layout it reads the
// text style it inherits, has the formula typeset at that size and colour
// and takes exactly the size of the result's first page; at paint it draws
// the pages' frames with the formula's top-left extent on its own top-left
// corner. A formula that fails takes no room, paints nothing and logs its
// reason at every layout. It reports no baseline and handles no input.
//
//   parent.child(xmath::TypstElement("\\frac{a}{b}").into_element());
//   block.child(xmath::TypstElement::display("\\sum_{i=1}^{n} i").into_element());

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "loom/element/drawable.h"
#include "xmath/frame/frame.h"

namespace xmath {

// The frame's extent, widened into `min` and `max` by every item with the
// frame's origin at (ox, oy): a text run from one size above its baseline
// down to the baseline and across its advances, a shape from its origin to
// a line's end or a rectangle's far corner, a curve at its origin only.
// Minimum and maximum pass over NaN.
void frame_bounds(const frame::Frame& frame, float ox, float oy, loom::geometry::Point<float>& min,
                  loom::geometry::Point<float>& max);

class TypstElement {
 public:
  struct RequestLayoutState {
    std::shared_ptr<const frame::PagedDocument> document;
    // The extent's top-left corner from the first page's origin; never
    // positive.
    float offset_x { 0 };
    float offset_y { 0 };
  };
  struct PrepaintState {};

  explicit TypstElement(std::string latex) : m_latex(std::move(latex)) {}
  // A formula on a line of its own, typeset in display style as such a
  // formula is written: limits above and below, fractions at full size.
  static TypstElement display(std::string_view latex) { return TypstElement("\\displaystyle " + std::string(latex)); }

  const std::string& latex() const { return m_latex; }

  std::optional<loom::element::ElementId> id() const { return std::nullopt; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, loom::element::Bounds<loom::element::Pixels>,
                         RequestLayoutState&, loom::window::Window&, loom::app::App&) {
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>& id, loom::element::Bounds<loom::element::Pixels> bounds,
             RequestLayoutState& state, PrepaintState& prepaint, loom::window::Window& window, loom::app::App& app);

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

 private:
  std::string m_latex;
};

}  // namespace xmath
