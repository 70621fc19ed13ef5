#pragma once
// The pieces every popover content (menu, select, dialog, drawer) is built
// from: the shared PopoverContentState (element base, focus handle,
// placement record, the weak handle of its renderer), and the tiny
// PopoverContentRenderer entity that records the last PopoverEvent sent to
// it. Dismissal requests go to the renderer; the content reads its state
// while rendering.
//
//   auto state = new_popover_content(app);
//   auto content = app.new_entity<Menu>([&](auto& cx) {
//     return Menu {state, forward_renderer_events<Menu>(state, cx)};
//   });

#include <optional>

#include "headless/components/defaultable.h"
#include "headless/components/popover/popover_anchor.h"
#include "headless/components/popover/popover_event.h"
#include "headless/components/shared_cell.h"
#include "loom/app/app.h"
#include "loom/focus/focus_handle.h"
#include "loom/style/style.h"

namespace headless::components::popover {

struct PopoverContentRenderer {
  PopoverEvent state;
};

struct PopoverContentState {
  loom::style::StyleRefinement base_style;
  loom::focus::FocusHandle focus_handle;
  PlacementRecord placement { new_placement_record() };
  Defaultable<loom::entity::WeakEntity<PopoverContentRenderer>> root_handle;
  // NOTE: the content holds its renderer alive; everyone else holds it
  // weakly, so it goes with the content.
  std::optional<loom::entity::Entity<PopoverContentRenderer>> renderer;
};

using PopoverContentStateRc = SharedCellRc<PopoverContentState>;

// A content type T offers `const PopoverContentStateRc& popover_content_state() const`.
template <class T>
concept PopoverContent = requires(const T& t) {
  { t.popover_content_state() } -> std::convertible_to<const PopoverContentStateRc&>;
};

// A new focus handle, a renderer in its initial state and a fresh default
// placement record.
PopoverContentStateRc new_popover_content(loom::app::App& app);

loom::entity::WeakEntity<PopoverContentRenderer> expect_root_handle(const PopoverContentStateRc& state);

// Emits `event` on the content's renderer when it is still alive.
void emit_on_renderer(const PopoverContentStateRc& state, PopoverEvent event, loom::app::App& app);
void emit_on_renderer(const loom::entity::WeakEntity<PopoverContentRenderer>& renderer, PopoverEvent event,
                      loom::app::App& app);

// The renderer's last event; none when the renderer is gone.
std::optional<PopoverEvent> renderer_state(const PopoverContentStateRc& state, loom::app::App& app);

// The content's subscription that stores each event of its renderer as the
// renderer's state and redraws the content; none when the renderer is gone.
template <class T>
loom::subscription::Subscription forward_renderer_events(const PopoverContentStateRc& state, loom::app::Context<T>& cx) {
  auto renderer = expect_root_handle(state).upgrade();
  if (!renderer) return {};
  return cx.template subscribe<PopoverContentRenderer, PopoverEvent>(
      *renderer, [](T&, loom::entity::Entity<PopoverContentRenderer> emitter, const PopoverEvent& event,
                    loom::app::Context<T>& cx) {
        emitter.update(cx.app(), [&](PopoverContentRenderer& r, auto&) { r.state = event; });
        cx.notify();
      });
}

}  // namespace headless::components::popover
