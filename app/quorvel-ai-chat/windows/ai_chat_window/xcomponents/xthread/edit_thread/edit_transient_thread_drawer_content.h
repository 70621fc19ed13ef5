#pragma once
// The settings drawer of the new-conversation screen's thread: the same
// nine entries as a saved thread's drawer, over the TransientThread. A
// change goes into the entity only; the first thread of the conversation
// is created with it. An absent temperature shows 0.5 here.
//
//   root.content_builder = make_content_builder<DrawerContent>([=](Window&, App& app) {
//     return std::optional(new_edit_transient_thread_drawer_content_entity(transient_thread, app_state, app));
//   });

#include <cstdint>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "models/thread/transient_thread.h"
#include "quorvel-ui/components/drawer/drawer_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> new_edit_transient_thread_drawer_content_entity(
    loom::app::Entity<models::thread::TransientThread> transient_thread, loom::app::Entity<app::app_state::AppState> app_state,
    loom::app::App& app);

loom::element::AnyElement edit_transient_thread_drawer_content(
    const loom::app::Entity<models::thread::TransientThread>& transient_thread,
    const loom::app::Entity<app::app_state::AppState>& app_state, std::uint8_t size, loom::window::Window& window,
    loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
