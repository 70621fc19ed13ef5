#pragma once
// Frame: one generation of a window's drawn output. A window keeps the
// frame on screen (which input and hit tests read) and the one being built;
// a draw fills the next one, partly by copying ranges of the rendered one,
// and swaps them. Clearing keeps every list's storage.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "loom/dispatch/dispatch_tree.h"
#include "loom/element/any_element.h"
#include "loom/element/element_id.h"
#include "loom/focus/tab_stop.h"
#include "loom/platform/platform_window.h"
#include "loom/scene/scene.h"
#include "loom/style/style.h"
#include "loom/style/text_style.h"
#include "loom/util/any_box.h"
#include "loom/window/element_state_store.h"
#include "loom/window/hitbox.h"
#include "loom/window/mouse_event.h"
#include "xstd/unique_function.h"

namespace loom::window {

class Window;

using MouseListener = xstd::UniqueFunction<void(const AnyEvent&, DispatchPhase, Window&, app::App&)>;

struct CursorRequest {
  std::optional<HitboxId> hitbox;
  style::CursorStyle style { style::CursorStyle::Arrow };
};

enum class WindowControlArea : std::uint8_t { Drag = 0, Close = 1, Max = 2, Min = 3 };

// Builds an element to show (a tooltip's view, a dragged value's view).
using ViewBuilder = std::function<element::AnyElement(Window&, app::App&)>;

// The application's one dragged value: what drop targets receive, and the
// view drawn under the pointer.
struct AnyDrag {
  std::shared_ptr<const void> value;
  TypeId value_type {};
  ViewBuilder view;
  Point<Pixels> cursor_offset {};
  std::optional<style::CursorStyle> cursor_style;
  template <class T>
  const T* get() const {
    return value_type == type_id<T>() ? static_cast<const T*>(value.get()) : nullptr;
  }
};

struct AnyTooltip {
  ViewBuilder view;
  Point<Pixels> mouse_position {};
  std::function<bool(const geometry::Bounds<Pixels>&, Window&, app::App&)> check_visible_and_update;
};

struct TooltipRequest {
  std::uint64_t id { 0 };
  AnyTooltip tooltip;
};

struct PrepaintIndex {
  std::size_t hitboxes { 0 };
  std::size_t tooltip_requests { 0 };
  std::size_t deferred_draws { 0 };
  std::size_t dispatch_tree { 0 };
  std::size_t accessed_element_states { 0 };
  std::size_t line_layout_index { 0 };
  friend bool operator==(const PrepaintIndex&, const PrepaintIndex&) = default;
};

struct PaintIndex {
  std::size_t scene { 0 };
  std::size_t mouse_listeners { 0 };
  std::size_t input_handlers { 0 };
  std::size_t cursor_requests { 0 };
  std::size_t accessed_element_states { 0 };
  std::size_t tab_stops { 0 };
  std::size_t line_layout_index { 0 };
  friend bool operator==(const PaintIndex&, const PaintIndex&) = default;
};

template <class I>
struct IndexRange {
  I start {};
  I end {};
};

struct DeferredDraw {
  std::vector<style::TextStyleRefinement> text_style_stack;
  std::optional<scene::ContentMask> content_mask;
  entity::EntityId current_view;
  std::size_t priority { 0 };
  dispatch::DispatchNodeId parent_node { 0 };
  std::vector<element::GlobalElementId> element_id_stack;
  // Absent in copies made by reuse, which replay their ranges instead.
  std::optional<element::AnyElement> element;
  Point<Pixels> absolute_offset {};
  IndexRange<PrepaintIndex> prepaint_range;
  IndexRange<PaintIndex> paint_range;
  float rem_size { 16 };
};

// The hitbox stacks of named groups, by name.
struct HitboxGroups {
  std::unordered_map<std::string, std::vector<HitboxId>> groups;
};

struct Frame {
  explicit Frame(std::shared_ptr<keymap::Keymap> keymap) : dispatch_tree(std::move(keymap)) {}

  // The element states touched in this frame, in order (the store keeps
  // the states themselves, for both frames).
  std::vector<ElementStateRef> accessed_element_states;
  // Slots are emptied only while a draw moves them into the next frame.
  std::vector<std::optional<MouseListener>> mouse_listeners;
  dispatch::DispatchTree dispatch_tree;
  scene::Scene scene;
  std::vector<Hitbox> hitboxes;
  std::vector<std::pair<WindowControlArea, HitboxId>> window_control_areas;
  std::vector<DeferredDraw> deferred_draws;
  std::vector<std::unique_ptr<platform::InputHandler>> input_handlers;
  std::vector<std::optional<TooltipRequest>> tooltip_requests;
  std::vector<CursorRequest> cursor_requests;
  focus::TabStops tab_stops;
  std::optional<focus::FocusId> focus;
  bool window_active { false };
  std::unordered_map<std::string, geometry::Bounds<Pixels>> named_bounds;
  std::unordered_map<std::string, std::vector<geometry::Bounds<Pixels>>> bounds_lists;

  void clear();
};

}  // namespace loom::window
