#pragma once
// ScrollbarRenderer: the part of a scrollbar that outlives frames: the last
// configuration, the thumb state, whether the thumb shows, and the task
// that hides it one second after the pointer last moved over the viewport.
// Kept in the window's element state under (scrollbar id, "renderer").

#include <cstdint>
#include <optional>
#include <string>

#include "headless/components/axis.h"
#include "headless/components/scrollbar/scrollbar_handle.h"
#include "loom/app/app.h"
#include "loom/element/element_id.h"

namespace headless::components::scrollbar {

struct ScrollbarConfig {
  loom::element::ElementId id;
  ScrollbarHandle handle;
  // Top, right, bottom, left.
  std::optional<loom::geometry::Edges<loom::geometry::AbsoluteLength>> track_padding;
  Axis axis { Axis::Vertical };
};

// The window's scrollbar metrics.
inline constexpr float kScrollbarThickness = 12.0f;
inline constexpr float kScrollbarTrackInset = 5.0f;

enum class ThumbVisibility : std::uint8_t { Unset = 0, Hidden = 1, Shown = 2 };

struct ThumbState {
  enum class Kind : std::uint8_t { Ready = 0, Hover = 1, Dragging = 2 };
  Kind kind { Kind::Ready };
  // While dragging: the pointer's distance from the thumb's start when the drag began.
  float grab { 0 };

  static ThumbState dragging(float grab) { return {Kind::Dragging, grab}; }
  bool is_dragging() const { return kind == Kind::Dragging; }
  // "Ready", "Hover", "Dragging(12.5)"
  std::string debug() const;
  friend bool operator==(const ThumbState&, const ThumbState&) = default;
};

color::Hsla thumb_color(ThumbState::Kind kind);

}  // namespace headless::components::scrollbar

// NOTE: the nested namespace gives the entity the type path that lease
// conflicts name.
namespace headless::components::scrollbar::xrenderer {

class ScrollbarRenderer {
 public:
  std::optional<ScrollbarConfig> config;
  ThumbState thumb_state;
  std::optional<loom::executor::Task<void>> hide_task;
  ThumbVisibility visibility { ThumbVisibility::Unset };

  // Stops the program when no layout stored a configuration yet.
  const ScrollbarConfig& configuration() const;
  void set_hovered(bool hovered);
  // Shows the thumb when the position is inside the viewport and restarts
  // the hide task.
  void on_mouse_move(loom::geometry::Point<loom::geometry::Pixels> position,
                     loom::app::Context<ScrollbarRenderer>& cx);
};

}  // namespace headless::components::scrollbar::xrenderer

namespace headless::components::scrollbar {
using xrenderer::ScrollbarRenderer;
}
