#pragma once
// The text input element's steps that decide geometry: at prepaint the
// layout, the viewport and scroll sizes, the cursor's position, scrolling it
// into view once per move and the visible rows; at paint the selection's
// window points and row rectangles. The element calls them with its bounds.

#include "headless/components/text_input/xrenderer.h"

namespace headless::components::text_input::xelement {

struct ElementBounds {
  float x { 0 }, y { 0 }, width { 0 }, height { 0 };
};

struct Padding {
  float horizontal { 0 };  // left + right
  float vertical { 0 };    // top + bottom
};

// The 2-pixel room kept right of the text for the cursor, none for
// right-aligned text.
float cursor_reserve(const TextInputRenderer& input);

// `viewport_size` holds the probe's size on entry.
void prepaint(const ElementBounds& bounds, const Padding& padding, TextInputRenderer& input, TextInputHost& host);
// Fills the selection's cached points and visible row rectangles.
void paint_selection(const ElementBounds& bounds, TextInputRenderer& input);
// After paint: records the geometry, marks the layout stale for the next
// frame and answers whether another frame is needed (sizes changed, or the
// first paint, which also calls the input callbacks once).
bool finish_paint(const ElementBounds& bounds, bool focused, TextInputRenderer& input, TextInputHost& host);

}  // namespace headless::components::text_input::xelement
