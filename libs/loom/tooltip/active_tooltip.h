#pragma once
// The tooltip state machine of one element: shown after the pointer rests
// on the element for 500 ms; a hoverable tooltip waits another 500 ms before
// it hides, so the pointer can reach it. The state lives in a shared cell of
// the element's state; the tasks and the drawing's visibility check hold it
// weakly and find nothing to do once the element let go of it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "loom/executor/executor.h"
#include "loom/window/frame.h"

namespace loom::app {
class App;
}

namespace loom::tooltip {

using window::AnyTooltip;
using window::Window;

inline constexpr std::chrono::milliseconds kTooltipDelay {500};

// The element's builder: the view and whether it is hoverable, or nothing.
using TooltipBuilder = std::function<std::optional<std::pair<window::ViewBuilder, bool>>(Window&, app::App&)>;
// Whether the pointer counts as on the element (no press pending).
using HoverCheck = std::function<bool(const Window&)>;

struct ActiveTooltip {
  struct WaitingForShow {
    executor::Task<void> task;
  };
  struct Visible {
    AnyTooltip tooltip;
    bool hoverable { false };
  };
  struct WaitingForHide {
    AnyTooltip tooltip;
    executor::Task<void> task;
  };
  std::variant<std::monostate, WaitingForShow, Visible, WaitingForHide> state;
  bool empty() const { return std::holds_alternative<std::monostate>(state); }
};
using TooltipCell = std::shared_ptr<ActiveTooltip>;

// The element's mouse-move listener.
void handle_hover(const TooltipCell& cell, const TooltipBuilder& builder, const HoverCheck& hover_check,
                  const HoverCheck& position_check, const window::MouseMoveEvent& event, window::DispatchPhase phase,
                  Window& window, app::App& app);
// The mouse-down and scroll-wheel listeners: hide a visible, non-hoverable
// tooltip unless the pointer is over it.
void handle_press_or_scroll(const TooltipCell& cell, std::optional<std::uint64_t> tooltip_id, Window& window);
// Clears a visible tooltip that is not hoverable.
void hide(const TooltipCell& cell, Window& window);
// Pushes a request for the next frame when the tooltip is shown; its id.
std::optional<std::uint64_t> request_tooltip(const TooltipCell& cell, Window& window);

}  // namespace loom::tooltip
