/*
 * Puts a settings drawer behind a button. Both root functions work alike: they make a drawer
 * popover root, turn the caller's finished button into its trigger, and set a content builder that
 * makes the drawer's content when it is called. They differ in how the thread is reached: one
 * keeps a thread id and looks it up inside the builder, the other keeps the entity itself. The
 * button may come from thread_settings_icon_button or be dressed by the caller.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_button.h"

#include "headless/components/tooltip/tooltip.h"
#include "quorvel-ui/components/button/input_bar_button.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/edit_thread_drawer_content.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/edit_transient_thread_drawer_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

using loom::app::App;
using loom::app::Entity;
using quorvel_ui::components::button::Button;
using quorvel_ui::components::drawer::DrawerContent;
namespace pop = quorvel_ui::components::popover;

Button thread_settings_icon_button(std::source_location where) {
  // The caller's source location is handed on, so buttons made at different call sites do not all
  // carry this line's location.
  Button b = quorvel_ui::components::button::input_bar_button(Button::make(where));
  b.inner().bounds_name = kThreadSettingsButtonBounds;
  b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString::from_static("Thread settings"));
  return std::move(b).icon(tabler_icons::TablerIcon::MessageCog);
}

loom::element::AnyElement thread_settings_button(const Entity<AIChatWindowState>& window_state,
                                                 const Entity<app::app_state::AppState>& app_state, std::int64_t thread_id,
                                                 Button button, std::source_location where) {
  auto root = pop::popover_root_new_drawer<DrawerContent>(where);
  root.trigger = pop::button_root_trigger<DrawerContent>(std::move(button));
  // The handles are captured by copy because the parameters are references and the builder is
  // called after this function has returned.
  root.content_builder = pop::make_content_builder<DrawerContent>([window_state, app_state, thread_id](loom::window::Window&, App& app) {
    return open_edit_thread_drawer(window_state, app_state, thread_id, app);
  });
  return std::move(root).into_element();
}

loom::element::AnyElement transient_thread_settings_button(const Entity<models::thread::TransientThread>& transient_thread,
                                                           const Entity<app::app_state::AppState>& app_state, Button button,
                                                           std::source_location where) {
  auto root = pop::popover_root_new_drawer<DrawerContent>(where);
  root.trigger = pop::button_root_trigger<DrawerContent>(std::move(button));
  root.content_builder = pop::make_content_builder<DrawerContent>([transient_thread, app_state](loom::window::Window&, App& app) {
    // The builder's result is optional. The entity is already at hand here, so the optional is
    // always filled, unlike the lookup by id above.
    return std::optional(new_edit_transient_thread_drawer_content_entity(transient_thread, app_state, app));
  });
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
