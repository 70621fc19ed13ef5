#pragma once
// AIChatContent: the chat window's content area, beside the sidebar and
// below the title bar. Each frame it shows the screen of the window's
// content tab (0 the welcome, 1 a new conversation, 2 the open
// conversation) filling the area. It keeps the message text area's
// renderer in element state, so unsent text survives every switch between
// the new-conversation screen and the conversation view.
//
//   pane.child(AIChatContent(window_state, app_state).into_element());

#include <optional>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_content {

inline constexpr const char* kElementId = "AIChatContent";
inline constexpr const char* kTextAreaRendererKey = "message_text_area_renderer_entity";

class AIChatContent : public headless::components::Component<AIChatContent> {
 public:
  AIChatContent(loom::app::Entity<AIChatWindowState> window_state, loom::app::Entity<app::app_state::AppState> app_state)
      : m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(kElementId); }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

// The message text area's renderer kept under (`owner`, "message_text_area_renderer_entity"),
// made on the first call.
loom::app::Entity<headless::components::text_input::TextInputRenderer> message_text_area_renderer(
    const loom::element::ElementId& owner, loom::window::Window& window, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_content
