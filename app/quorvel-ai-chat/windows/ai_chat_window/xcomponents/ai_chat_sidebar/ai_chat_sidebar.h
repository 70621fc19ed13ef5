#pragma once
// AIChatSidebar: the chat window's list of conversations: a search field
// over a scrolling column of rows (ConversationPreviewButton), in the order
// the renderer keeps (xrenderer.h). A row's click or enter opens its
// conversation; up and down move between the field and the rows.
//
//   AIChatSidebar sidebar(ElementId::name("AIChatSidebar"), window_state, app_state);
//   panel.child(std::move(sidebar).into_element());

#include <optional>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::ai_chat_sidebar {

inline constexpr std::string_view kSearchPlaceholder = "Search conversations…";

class AIChatSidebar : public headless::components::Component<AIChatSidebar> {
 public:
  AIChatSidebar(loom::element::ElementId id, loom::app::Entity<AIChatWindowState> window_state,
                loom::app::Entity<app::app_state::AppState> app_state)
      : m_id(std::move(id)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const { return m_id; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::ai_chat_sidebar
