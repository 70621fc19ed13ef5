/*
 * Builds a scrolling box from two layers that share one scroll handle: a viewport around the
 * content and an overlay with the bars. ScrollArea collects settings, and its render moves them
 * into a ScrollContent inside an outer box that clips. ScrollContent picks the handle in
 * request_layout, builds both layers there, and carries them through prepaint and paint, viewport
 * first. The handle goes back into element state, so the next frame finds the same scroll
 * position. scroll_capture decides from offset and range which wheel axes the viewport keeps for
 * itself.
 */
#include "headless/components/scroll_area/scroll_area.h"

#include <fmt/format.h>

#include "headless/components/lengths.h"
#include "headless/components/scrollbar/scrollbar.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/total_order.h"

namespace headless::components::scroll_area {

namespace {

using loom::app::App;
using loom::components::Div;
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::geometry::Pixels;
using loom::style::StyleRefinement;
using loom::window::HitboxBlocking;
using loom::window::Window;


// Absolute with all four insets at zero: the box takes its size from its containing box, not from
// its content.
void inset_zero(StyleRefinement& s) {
  s.position = loom::style::Position::Absolute;
  s.inset.top = Length(Pixels(0));
  s.inset.right = Length(Pixels(0));
  s.inset.bottom = Length(Pixels(0));
  s.inset.left = Length(Pixels(0));
}

// Scroll offsets run from 0 down to -max: with max 100, -40 is in range, while 5 and -101 are not.
// With max 0 an offset of +0 still passes.
bool in_range(float offset, float max) {
  // NOTE: total order, so -0 counts as below +0.
  return xstd::total_cmp(offset, 0.0f) <= 0 && xstd::total_cmp(offset, -max) >= 0;
}

// Relies on copies of a handle sharing one scroll position, since the viewport and the bars each
// get their own copy.
struct ScrollElementState {
  loom::components::ScrollHandle handle;
};

// The scrolling viewport and the scrollbar overlay; keeps the handle.
struct ScrollContent {
  // Both layers are built during layout and held here, because prepaint and paint must run on the
  // very elements that were laid out.
  struct RequestLayoutState {
    AnyElement viewport;
    AnyElement overlay;
  };
  struct PrepaintState {};
  // Moved out by request_layout, so one ScrollContent can be laid out only once.
  std::vector<AnyElement> children;
  // Supplies padding only; whether the bar exists depends on `axis`, and without a value it is
  // built unpadded.
  std::optional<ScrollbarSettings> vertical_scrollbar;
  std::optional<ScrollbarSettings> horizontal_scrollbar;
  std::optional<loom::components::ScrollHandle> scroll_handle;
  bool fill_parent { false };
  ScrollAxis axis { ScrollAxis::Both };

  // Must not be empty: request_layout keys the kept handle by the global id and panics without
  // one.
  std::optional<ElementId> id() const { return ElementId::name("ScrollContent"); }

  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& gid, Window& window, App& app) {
    if (!gid) xstd::panic("unique_element_id should be provided for scroll");
    // The callback receives the state kept under this id, or none the first time, and returns the
    // layout result paired with the state to keep.
    return window.with_element_state<ScrollElementState>(*gid, [&](std::optional<ScrollElementState> kept, Window& w) {
      // A handle given after the state exists gives way to the kept one.
      loom::components::ScrollHandle handle =
          kept ? kept->handle : (scroll_handle ? *scroll_handle : loom::components::ScrollHandle());
      // This frame's layout has not run yet, so bounds, offset and maximum are what the handle
      // held before it. The capture decision for the viewport below uses the same earlier values.
      auto b = handle.bounds();
      XLOG_DEBUG("headless::components::scroll::scroll", "bounds=Bounds {{ origin: ({}, {}), size: ({}, {}) }}",
                 b.origin.x.fmt(), b.origin.y.fmt(), b.size.width.fmt(), b.size.height.fmt());
      if (axis != ScrollAxis::Horizontal) {
        XLOG_DEBUG("loom::components::scroll::scroll_handle", "offset.y={}", handle.offset().y.fmt());
        XLOG_DEBUG("loom::components::scroll::scroll_handle", "max_offset.height={}", handle.max_offset().height.fmt());
      }
      // NOTE: the content box takes the size of its content, at least the
      // viewport's: the framework measures a scroll range from the
      // viewport's children, so a box held to the viewport's width would
      // never scroll sideways. An area that scrolls only vertically holds
      // its content to the viewport's width, as a page does, so that rows
      // wrap and shrink in place of running past the right edge.
      const bool hold_width = axis == ScrollAxis::Vertical;
      Div content = loom::components::div().style([hold_width](StyleRefinement& s) {
        // Without this the flex viewport could squeeze the content to its own size, leaving
        // nothing to scroll.
        s.flex_shrink = 0.0f;
        if (!hold_width) s.min_size.width = kFull;
        // Content shorter than the viewport still fills its height.
        s.min_size.height = kFull;
      });
      for (auto& child : children) content.children.push_back(std::move(child));
      Div viewport = loom::components::div()
                         .with_id(ElementId::name("ScrollContent"))
                         .track_scroll(handle)
                         .block_mouse(scroll_capture(axis, handle.offset(), handle.max_offset()))
                         .style([&](StyleRefinement& s) {
                           s.display = loom::style::Display::Flex;
                           // Held to the width: a column that stretches its
                           // one child across.
                           if (hold_width) {
                             s.flex_direction = loom::style::FlexDirection::Column;
                             s.align_items = loom::style::AlignItems::Stretch;
                           } else {
                             // In a row the cross axis is vertical: Start lets the content box
                             // keep its own height, where stretching would hold it to the
                             // viewport's.
                             s.align_items = loom::style::AlignItems::Start;
                           }
                           // `axis` does not limit the overflow here; it acts through the held
                           // width, the captured wheel axes and the bars that get built.
                           s.overflow.x = loom::style::Overflow::Scroll;
                           s.overflow.y = loom::style::Overflow::Scroll;
                           // Either in flow at full size, or absolute and pinned to the edges,
                           // where the content cannot affect the parent's size.
                           if (fill_parent) {
                             s.size.width = kFull;
                             s.size.height = kFull;
                           } else {
                             inset_zero(s);
                           }
                         });
      viewport.children.push_back(std::move(content).into_element());

      // A sibling of the viewport, not its child, so the bars stay in place while the content
      // scrolls.
      Div overlay = loom::components::div().style(inset_zero);
      // NOTE: the vertical strip runs down the right edge; the horizontal
      // one along the bottom edge (anchored like the vertical one it would
      // have no width and never show).
      auto strip = [](AnyElement bar, bool vertical) {
        // Pinned to three edges, the holder spans one side of the area and takes its thickness
        // from the bar within.
        Div holder = loom::components::div().style([vertical](StyleRefinement& s) {
          s.position = loom::style::Position::Absolute;
          s.inset.right = Length(Pixels(0));
          s.inset.bottom = Length(Pixels(0));
          if (vertical) {
            s.inset.top = Length(Pixels(0));
          } else {
            s.inset.left = Length(Pixels(0));
          }
        });
        holder.children.push_back(std::move(bar));
        return std::move(holder).into_element();
      };
      // True for Vertical and Both. Scrollbar::render finds its kept renderer by the id given
      // here, so the id must stay the same between frames and differ from the horizontal bar's.
      if (axis != ScrollAxis::Horizontal) {
        auto bar = scrollbar::Scrollbar::vertical(ElementId::code_location(), handle);
        // track_padding changes the bar in place and returns a reference to it, so the result can
        // be dropped and `bar` used again after the move.
        if (vertical_scrollbar && vertical_scrollbar->track_padding) {
          (void)std::move(bar).track_padding(*vertical_scrollbar->track_padding);
        }
        overlay.children.push_back(strip(std::move(bar).into_element(), true));
      }
      if (axis != ScrollAxis::Vertical) {
        auto bar = scrollbar::Scrollbar::horizontal(handle);
        if (horizontal_scrollbar && horizontal_scrollbar->track_padding) {
          (void)std::move(bar).track_padding(*horizontal_scrollbar->track_padding);
        }
        overlay.children.push_back(strip(std::move(bar).into_element(), false));
      }

      RequestLayoutState state {std::move(viewport).into_element(), std::move(overlay).into_element()};
      // Called on the elements inside `state`, after the move into it, so that the instances laid
      // out are the ones prepaint and paint receive.
      loom::element::LayoutId children_ids[] = {state.viewport.request_layout(w, app), state.overlay.request_layout(w, app)};
      loom::style::Style style;
      style.size = {kFull, kFull};
      style.overflow = {loom::style::Overflow::Hidden, loom::style::Overflow::Hidden};
      auto layout_id = w.request_layout(style, children_ids, app);
      // The second half is what arrives as `kept` next time, which makes the handle chosen on the
      // first frame the lasting one.
      return std::pair(std::pair(layout_id, std::move(state)), ScrollElementState {handle});
    });
  }

  // The viewport goes first, so the bars' hitboxes are inserted after its own.
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState& state,
                         Window& window, App& app) {
    (void)state.viewport.prepaint(window, app);
    (void)state.overlay.prepaint(window, app);
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState& state,
             PrepaintState&, Window& window, App& app) {
    // The overlay is painted last so that the thumbs lie on top of the content.
    state.viewport.paint(window, app);
    state.overlay.paint(window, app);
  }
};

}  // namespace

// Starts from pass-through and adds each enabled axis whose offset is in range. For Both, y at -40
// of 100 gives BlockScrollY; x at -10 of 50 then raises it to BlockScroll, while x at 5 is out of
// range and leaves BlockScrollY.
HitboxBlocking scroll_capture(ScrollAxis axis, loom::geometry::Point<Pixels> offset,
                              loom::geometry::Size<Pixels> max_offset) {
  HitboxBlocking behaviour = HitboxBlocking::PassThrough;
  if (axis == ScrollAxis::Vertical || axis == ScrollAxis::Both) {
    if (in_range(offset.y.value, max_offset.height.value)) {
      behaviour = behaviour == HitboxBlocking::BlockScrollX ? HitboxBlocking::BlockScroll : HitboxBlocking::BlockScrollY;
    }
  }
  if (axis == ScrollAxis::Horizontal || axis == ScrollAxis::Both) {
    if (in_range(offset.x.value, max_offset.width.value)) {
      behaviour = behaviour == HitboxBlocking::BlockScrollY ? HitboxBlocking::BlockScroll : HitboxBlocking::BlockScrollX;
    }
  }
  return behaviour;
}

ScrollArea::ScrollArea(ElementId id) : m_base(loom::components::div().with_id(std::move(id))) {}

// Areas made by the same call, as in a loop, get the same id; give those distinct ids through the
// constructor.
ScrollArea ScrollArea::new_at_caller(std::source_location where) { return ScrollArea(ElementId::code_location(where)); }

// Usable only until render, which empties m_base; after that it panics.
StyleRefinement& ScrollArea::style() {
  if (!m_base) xstd::panic("default option value must be present");
  return *m_base->interactivity.base_style;
}

// The component's own fixed name; the id passed to the constructor sits on the base div instead.
std::optional<ElementId> ScrollArea::id() const {
  return ElementId::name("headless::components::scroll_area::scroll_area::ScrollArea");
}

// Consumes the collected children, settings and handle, so an area is good for one render.
AnyElement ScrollArea::render(Window&, App&) {
  Div outer = m_base ? std::move(*m_base) : loom::components::div();
  // A moved-from optional still holds a value; the reset makes a later style() panic instead of
  // handing out the emptied div.
  m_base.reset();
  StyleRefinement modifiers;
  // Runs from the last added to the first, each taking the previous result: A added before B gives
  // A(B(empty)), so A has the final word.
  for (auto it = m_style_modifiers.rbegin(); it != m_style_modifiers.rend(); ++it) modifiers = (*it)(std::move(modifiers));
  StyleRefinement& s = *outer.interactivity.base_style;
  s.refine(modifiers);
  // Set after the refine so that neither the base style nor a modifier can change the size or let
  // content spill out.
  s.size.width = kFull;
  s.size.height = kFull;
  s.overflow.x = loom::style::Overflow::Hidden;
  s.overflow.y = loom::style::Overflow::Hidden;
  outer.children.push_back(loom::element::make_element(ScrollContent {std::move(m_children), std::move(m_vertical_scrollbar),
                                                                      std::move(m_horizontal_scrollbar),
                                                                      std::move(m_scroll_handle), m_fill_parent, m_axis}));
  return std::move(outer).into_element();
}

}  // namespace headless::components::scroll_area
