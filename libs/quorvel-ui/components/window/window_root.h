#pragma once
// The root of every application window: the framework's WindowRoot over
// the window's content view, with the application's root style (the
// theme's font, text colour and window background, read at every frame),
// installed as the window's root view so that popovers open over it.
//
//   auto content = app.new_entity<AIChatWindow>(...);
//   window_root::new_entity(AnyView::from(content), window, app);   // installed

#include "loom/components/window/window_root.h"

namespace quorvel_ui::components::window::window_root {

// The theme's font family, text colour and window background on `div`.
loom::components::Div window_root_style(loom::components::Div div, loom::window::Window& window, loom::app::App& app);

// A root over `content` with its frame counter, a focus handle and the
// root style, installed on `window`.
loom::entity::Entity<loom::components::window_root::WindowRoot> new_entity(loom::components::AnyView content,
                                                                          loom::window::Window& window, loom::app::App& app);

}  // namespace quorvel_ui::components::window::window_root
