/*
 * Makes a window's root entity over its content view and installs it. new_entity keeps
 * window_root_style on the root as a function, and that function reads the Theme global when
 * called, so a later theme change needs no new root.
 */
#include "quorvel-ui/components/window/window_root.h"

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "theme/theme.h"

namespace quorvel_ui::components::window::window_root {

loom::components::Div window_root_style(loom::components::Div div, loom::window::Window&, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  auto& s = *div.interactivity.base_style;
  s.text.font_family = t.font_family;
  s.text.color = t.text_color();
  s.background = headless::components::kit_style::solid(t.page_background());
  return div;
}

loom::entity::Entity<loom::components::window_root::WindowRoot> new_entity(loom::components::AnyView content,
                                                                          loom::window::Window& window, loom::app::App& app) {
  // Made before the root, whose initialiser takes it.
  auto fps = app.new_entity<loom::components::FpsCounter>([](auto&) { return loom::components::FpsCounter {}; });
  auto root = app.new_entity<loom::components::window_root::WindowRoot>([&](auto&) {
    loom::components::window_root::WindowRoot r {std::move(content), {}, fps};
    r.root_style = std::make_shared<const loom::components::window_root::RootStyle>(&window_root_style);
    return r;
  });
  // Install needs the finished entity; the caller gets back the same one that the window now has.
  loom::components::window_root::install(window, root);
  return root;
}

}  // namespace quorvel_ui::components::window::window_root
