#pragma once
// The content of the settings drawer that a thread's pill opens: the
// thread's own settings (model, limits, sampling, system prompt) are built
// by the thread settings drawer; until it is mounted here the drawer opens
// with its title only.

#include <cstdint>

#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "quorvel-ui/components/drawer/drawer_content.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents {

loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> thread_settings_drawer_content(
    const loom::app::Entity<AIChatWindowState>& window_state, const loom::app::Entity<app::app_state::AppState>& app_state,
    std::int64_t thread_id, loom::window::Window& window, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::actions_section::xcomponents
