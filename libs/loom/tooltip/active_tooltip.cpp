/*
 * Moves one element's tooltip cell through its states. handle_hover starts the wait and show_task
 * ends it by building the view. From then on request_tooltip hands the tooltip to the window, and
 * the check stored inside it decides whether it stays, goes at once or enters the delay that
 * hide_task ends. Each delay's task is kept in the state it belongs to, so replacing that state
 * also ends the wait. A task that outlasts its delay must therefore take itself out of the cell
 * and detach.
 */
#include "loom/tooltip/active_tooltip.h"

#include "loom/app/app.h"

namespace loom::tooltip {

namespace {
// Declared ahead because show_task stores a call to it in the tooltips it builds.
bool check_visible_and_update(const std::weak_ptr<ActiveTooltip>& weak, const HoverCheck& position_check,
                              bool hoverable, const geometry::Bounds<geometry::Pixels>& bounds, Window& window,
                              app::App& app);

// Takes its arguments by value: the coroutine outlives the call that started it, so references
// could dangle across the wait.
executor::Task<void> hide_task(std::weak_ptr<ActiveTooltip> weak, window::AnyWindowHandle handle, app::AsyncApp cx) {
  co_await cx.background_executor().timer(kTooltipDelay);
  auto cell = weak.lock();
  if (!cell) co_return;
  bool had = !cell->empty();
  // NOTE: the cell holds this very task; it is moved out before the state
  // is reset so the running coroutine is not destroyed under itself.
  auto old = std::move(cell->state);
  // A moved-from variant still holds its old alternative, so the empty state has to be set
  // explicitly.
  cell->state = std::monostate {};
  if (had) (void)cx.update_window(handle, [](Window& w, app::App&) { w.request_redraw(); });
  if (auto* hiding = std::get_if<ActiveTooltip::WaitingForHide>(&old)) hiding->task.detach();
}

executor::Task<void> show_task(std::weak_ptr<ActiveTooltip> weak, TooltipBuilder builder, HoverCheck position_check,
                               window::AnyWindowHandle handle, app::AsyncApp cx) {
  co_await cx.background_executor().timer(kTooltipDelay);
  if (weak.expired()) co_return;
  (void)cx.update_window(handle, [&](Window& w, app::App& app) {
    // Locked afresh for the update, as the check above keeps nothing alive.
    auto cell = weak.lock();
    if (!cell) return;
    auto built = builder(w, app);
    auto old = std::move(cell->state);
    // With nothing built the cell is empty again, so the next bubbling mouse move over the element
    // starts a new wait.
    if (!built) {
      cell->state = std::monostate {};
    } else {
      auto [view, hoverable] = std::move(*built);
      AnyTooltip tooltip;
      tooltip.view = std::move(view);
      tooltip.mouse_position = w.mouse_position();
      // The tooltip is stored in the cell, so a strong pointer in this closure would form a cycle
      // and keep the cell alive forever.
      tooltip.check_visible_and_update = [weak, position_check, hoverable](const geometry::Bounds<geometry::Pixels>& b,
                                                                           Window& win, app::App& a) {
        return check_visible_and_update(weak, position_check, hoverable, b, win, a);
      };
      cell->state = ActiveTooltip::Visible {std::move(tooltip), hoverable};
    }
    if (auto* waiting = std::get_if<ActiveTooltip::WaitingForShow>(&old)) waiting->task.detach();
    w.request_redraw();
  });
}

// Tells whether the tooltip should stay up, and moves the cell on when the pointer has left or
// come back.
bool check_visible_and_update(const std::weak_ptr<ActiveTooltip>& weak, const HoverCheck& position_check,
                              bool hoverable, const geometry::Bounds<geometry::Pixels>& bounds, Window& window,
                              app::App& app) {
  auto cell = weak.lock();
  if (!cell) return false;
  bool hovered = position_check(window);
  // For a hoverable tooltip, resting on the tooltip itself counts as hovering too.
  if (hoverable && !hovered) hovered = bounds.contains_point(window.mouse_position());
  if (auto* visible = std::get_if<ActiveTooltip::Visible>(&cell->state)) {
    if (!hovered) {
      if (visible->hoverable) {
        // Copied out first, because visible points into the state that the assignment below
        // destroys.
        auto tooltip = visible->tooltip;
        auto handle = window.handle();
        auto task = app.spawn([weak, handle](app::AsyncApp cx) { return hide_task(weak, handle, cx); });
        cell->state = ActiveTooltip::WaitingForHide {std::move(tooltip), std::move(task)};
      } else {
        cell->state = std::monostate {};
        window.request_redraw();
      }
    }
  } else if (auto* hiding = std::get_if<ActiveTooltip::WaitingForHide>(&cell->state)) {
    // Coming back within the delay drops the hide task along with its state. The flag is true
    // because only hoverable tooltips get into this state.
    if (hovered) cell->state = ActiveTooltip::Visible {hiding->tooltip, true};
  }
  // A tooltip in its hide delay still counts as visible.
  return !cell->empty();
}
}  // namespace

void handle_hover(const TooltipCell& cell, const TooltipBuilder& builder, const HoverCheck& hover_check,
                  const HoverCheck& position_check, const window::MouseMoveEvent&, window::DispatchPhase phase,
                  Window& window, app::App& app) {
  const bool hovered = hover_check(window);
  if (cell->empty()) {
    // A wait starts only in the bubble phase, but the branch below cancels one in either phase.
    if (hovered && phase == window::DispatchPhase::Bubble) {
      std::weak_ptr<ActiveTooltip> weak = cell;
      auto handle = window.handle();
      auto task = app.spawn([weak, builder, position_check, handle](app::AsyncApp cx) {
        return show_task(weak, builder, position_check, handle, cx);
      });
      cell->state = ActiveTooltip::WaitingForShow {std::move(task)};
    }
  } else if (std::holds_alternative<ActiveTooltip::WaitingForShow>(cell->state)) {
    // Leaving early drops the pending task, so the next hover waits the full delay again.
    if (!hovered) cell->state = std::monostate {};
  }
}

void hide(const TooltipCell& cell, Window& window) {
  if (auto* visible = std::get_if<ActiveTooltip::Visible>(&cell->state); visible && !visible->hoverable) {
    cell->state = std::monostate {};
    window.request_redraw();
  }
}

void handle_press_or_scroll(const TooltipCell& cell, std::optional<std::uint64_t> tooltip_id, Window& window) {
  // A press or scroll on the tooltip itself leaves it alone.
  if (tooltip_id && window.is_tooltip_hovered(*tooltip_id)) return;
  // A press opens menus and dialogs: a tooltip still on its delay would come
  // up over them, so its wait ends here too.
  if (std::holds_alternative<ActiveTooltip::WaitingForShow>(cell->state)) cell->state = std::monostate {};
  hide(cell, window);
}

std::optional<std::uint64_t> request_tooltip(const TooltipCell& cell, Window& window) {
  const AnyTooltip* tooltip = nullptr;
  if (auto* visible = std::get_if<ActiveTooltip::Visible>(&cell->state)) tooltip = &visible->tooltip;
  // Still requested during the hide delay, so the tooltip stays on screen for the pointer to
  // reach.
  if (auto* hiding = std::get_if<ActiveTooltip::WaitingForHide>(&cell->state)) tooltip = &hiding->tooltip;
  if (!tooltip) return std::nullopt;
  return window.request_tooltip(*tooltip);
}

}  // namespace loom::tooltip
