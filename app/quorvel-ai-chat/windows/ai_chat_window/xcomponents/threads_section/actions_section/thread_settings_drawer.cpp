/*
 * Creates a drawer entity and gives it a header closure that draws the title in the drawer's own
 * top section style.
 */
#include "windows/ai_chat_window/xcomponents/threads_section/actions_section/thread_settings_drawer.h"

#include "loom/text/span.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents {

using quorvel_ui::components::drawer::DrawerContent;

loom::app::Entity<DrawerContent> thread_settings_drawer_content(const loom::app::Entity<AIChatWindowState>&,
                                                                const loom::app::Entity<app::app_state::AppState>&,
                                                                std::int64_t, loom::window::Window&, loom::app::App& app) {
  auto drawer = DrawerContent::new_entity(app);
  drawer.update(app, [&](DrawerContent& d, auto&) {
    // The size is copied out because the header closure runs later, when the reference `d` is no
    // longer valid. The header keeps this value even if the drawer's size is changed afterwards.
    const std::uint8_t size = d.size;
    d.set_header([size](loom::window::Window&, loom::app::App& a) {
      return quorvel_ui::components::drawer::drawer_top_section_style(loom::components::div(), size, a)
          .child(loom::text::span("Thread"))
          .into_element();
    });
  });
  return drawer;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents
