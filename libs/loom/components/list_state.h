#pragma once
// ListState: the persistent model of a virtualised list. It keeps every
// item's measured size (or that it is unmeasured) in a summed tree, so
// heights and positions come from subtree sums in logarithmic time, and the
// scroll position as an item index plus an offset inside that item, so that
// items above changing size or count never make the view jump.
//
// Shared handle: copies refer to one state. Taking it for writing while it
// is already taken (splicing from inside a render callback, say) stops the
// program.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "loom/element/any_element.h"
#include "loom/focus/focus_handle.h"
#include "loom/geometry/geometry.h"
#include "sum-tree/sum_tree.h"

namespace loom::components {

using geometry::Bounds;
using geometry::Edges;
using geometry::Pixels;
using geometry::Point;
using geometry::Size;

struct ListStateCell;

enum class ListAlignment : std::uint8_t { Top = 0, Bottom = 1 };

struct ListOffset {
  std::size_t item_ix { 0 };
  Pixels offset_in_item {};
  friend bool operator==(const ListOffset&, const ListOffset&) = default;
};

struct ListStateSummary {
  std::size_t count { 0 };
  std::size_t rendered_count { 0 };
  std::size_t unrendered_count { 0 };
  // Unmeasured items without a size hint: their height is not known.
  std::size_t unsized_count { 0 };
  Pixels height {};
  bool has_focus_handles { false };

  ListStateSummary& operator+=(const ListStateSummary& other) {
    count += other.count;
    rendered_count += other.rendered_count;
    unrendered_count += other.unrendered_count;
    unsized_count += other.unsized_count;
    height += other.height;
    has_focus_handles = has_focus_handles || other.has_focus_handles;
    return *this;
  }
};

struct ListStateItem {
  struct Unmeasured {
    std::optional<Size<Pixels>> size_hint;
    std::optional<focus::FocusHandle> focus_handle;
  };
  struct Measured {
    Size<Pixels> size;
    std::optional<focus::FocusHandle> focus_handle;
  };
  std::variant<Unmeasured, Measured> state { Unmeasured {} };

  bool is_measured() const { return std::holds_alternative<Measured>(state); }
  const std::optional<focus::FocusHandle>& focus_handle() const;
  ListStateSummary summary() const;
};

// One item rendered in a frame.
struct ListItemLayout {
  element::AnyElement element;
  std::size_t index { 0 };
  Size<Pixels> size {};
};

struct ListLayout {
  std::deque<ListItemLayout> item_layouts;  // in item order
  ListOffset scroll_top;                    // the position actually used
  Pixels max_item_width {};
};

class ListState {
 public:
  using RenderItem = std::function<element::AnyElement(std::size_t index, window::Window&, app::App&)>;

  using Items = sum_tree::SumTree<ListStateItem>;

  struct Record {
    std::optional<ListOffset> scroll_anchor;
    Items items;
    std::optional<Bounds<Pixels>> last_layout_bounds;
    std::optional<Edges<Pixels>> last_padding;
    Pixels overdraw {};
    ListAlignment alignment { ListAlignment::Top };
    std::optional<Pixels> scrollbar_drag_height;
  };

  // The record taken for writing; released when the guard goes.
  class Borrow {
   public:
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    ~Borrow();
    Record& operator*() const;
    Record* operator->() const { return &**this; }

   private:
    friend class ListState;
    explicit Borrow(std::shared_ptr<ListStateCell> cell);
    std::shared_ptr<ListStateCell> m_cell;
  };

  ListState(std::size_t item_count, ListAlignment alignment, Pixels overdraw);

  Borrow borrow_mut() const;

  std::size_t item_count() const;
  std::optional<ListOffset> scroll_anchor() const;
  // Replaces items [start, end) by `count` unmeasured items; the scroll
  // anchor keeps pointing at the same item, or at `start` when its item
  // went away.
  void splice_items(std::size_t start, std::size_t end, std::size_t count);
  ListOffset effective_scroll_anchor() const;
  // Heights of the items before `item_ix` plus `offset`.
  Pixels item_top(std::size_t item_ix, Pixels offset) const;
  Pixels item_top(const ListOffset& at) const { return item_top(at.item_ix, at.offset_in_item); }
  // The item position at height `top` from the start of the items.
  ListOffset offset_for_height(Pixels top) const;
  // Wheel scroll from the frame's scroll top by `delta` in a viewport
  // `viewport_height` tall. The caller notifies the view.
  void scroll_by(const ListOffset& scroll_top, Pixels viewport_height, Point<Pixels> delta);

  // Renders and measures the items in the viewport `available_height`
  // tall (kept as elements) and in the overdraw beyond both ends (measured
  // and cached only); the rest keep their cached sizes. A bottom-aligned
  // list too short to fill the viewport gets a negative offset, which
  // places its items against the bottom.
  ListLayout layout_items(std::optional<Pixels> available_width, Pixels available_height, Pixels padding_top,
                          Pixels padding_bottom, const RenderItem& render_item, window::Window& window,
                          app::App& app);

  // Every item unmeasured (a width change: heights depend on the width),
  // keeping the focus handles.
  void unmeasure_all();
  // Records that item `ix` holds this focusable element, so that the list
  // keeps rendering it while it has the focus and is out of view.
  void set_focus_handle(std::size_t ix, focus::FocusHandle handle);

  // Scrollbar support. The scrollbar sees the whole list: an item not
  // measured yet counts as the measured ones' average height, and the
  // thumb's place is the view's share of that estimated range, so that the
  // thumb is at an end exactly when the view is, and dragged to an end it
  // shows the first or the last item. The estimated content is frozen
  // while a drag lasts, which keeps the thumb's length and its track.
  Pixels max_offset_height() const;
  Point<Pixels> scrollbar_offset() const;
  void set_scrollbar_offset(Pixels y);
  Bounds<Pixels> viewport_bounds() const;
  void scrollbar_drag_started();
  void scrollbar_drag_ended();

  // What the last frame saw; written by the list element's layout.
  void set_last_layout(Bounds<Pixels> bounds, Edges<Pixels> padding);

  friend bool operator==(const ListState& a, const ListState& b) { return a.m_cell == b.m_cell; }

 private:
  std::shared_ptr<ListStateCell> m_cell;
};

}  // namespace loom::components
