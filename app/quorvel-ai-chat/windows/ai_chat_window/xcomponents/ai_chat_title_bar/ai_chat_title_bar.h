#pragma once
// AIChatTitleBar: the chat window's title bar, rebuilt every frame from the
// window state, the open conversation, the model list and the theme mode.
// Left: the sidebar toggle, "New conversation" and the product title.
// Right: "Delete conversation" and "New thread" while a conversation is
// open ("New thread" alone on the new-conversation screen), then the
// bookmarks, the light/dark switch and "Settings".
//
//   AIChatTitleBar(sidebar_renderer, window_state, app_state).into_element();

#include <cstddef>
#include <string>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "quorvel-ui/components/sidebar/sidebar_motion.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::ai_chat_title_bar {

inline constexpr std::string_view kProductTitle = "Quorvel AI Chat";

// "No bookmarked messages", "1 bookmarked message", "12 bookmarked messages".
std::string bookmarks_tooltip_text(std::size_t count);

class AIChatTitleBar : public headless::components::Component<AIChatTitleBar> {
 public:
  AIChatTitleBar(loom::app::Entity<quorvel_ui::components::sidebar::sidebar_motion::SidebarMotionRenderer> sidebar,
                 loom::app::Entity<AIChatWindowState> window_state, loom::app::Entity<app::app_state::AppState> app_state)
      : m_sidebar(std::move(sidebar)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::app::Entity<quorvel_ui::components::sidebar::sidebar_motion::SidebarMotionRenderer> m_sidebar;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::ai_chat_title_bar
