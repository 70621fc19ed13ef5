/*
 * Creates the state a popover content shares with its root and passes events to the renderer
 * entity behind it. Access goes through a weak handle, so once the renderer is gone, emitting does
 * nothing and reading yields none.
 */
#include "headless/components/popover/popover_content.h"

namespace headless::components::popover {

PopoverContentStateRc new_popover_content(loom::app::App& app) {
  auto renderer = app.new_entity<PopoverContentRenderer>([](auto&) { return PopoverContentRenderer {}; });
  PopoverContentState state;
  state.focus_handle = app.focus_handle();
  // The weak handle is taken before the next line moves the strong one away.
  state.root_handle.set(renderer.downgrade());
  state.renderer = std::move(renderer);
  return SharedCell<PopoverContentState>::make(std::move(state));
}

loom::entity::WeakEntity<PopoverContentRenderer> expect_root_handle(const PopoverContentStateRc& state) {
  auto s = state->borrow_mut();
  return s->root_handle.get();
}

void emit_on_renderer(const loom::entity::WeakEntity<PopoverContentRenderer>& renderer, PopoverEvent event,
                      loom::app::App& app) {
  auto strong = renderer.upgrade();
  if (!strong) return;
  strong->update(app, [&](PopoverContentRenderer&, loom::app::Context<PopoverContentRenderer>& cx) {
    // Emitting does not write the state field; a subscription such as forward_renderer_events
    // stores the event there.
    cx.emit(std::move(event));
  });
}

void emit_on_renderer(const PopoverContentStateRc& state, PopoverEvent event, loom::app::App& app) {
  emit_on_renderer(expect_root_handle(state), std::move(event), app);
}

std::optional<PopoverEvent> renderer_state(const PopoverContentStateRc& state, loom::app::App& app) {
  auto strong = expect_root_handle(state).upgrade();
  if (!strong) return std::nullopt;
  return strong->read(app).state;
}

}  // namespace headless::components::popover
