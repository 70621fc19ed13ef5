#pragma once
// ThreadsSection: the open conversation's threads side by side, one column
// (ThreadSection) per thread in a horizontal resizer whose dividers the user
// drags. Panes are keyed by thread id, so a thread keeps its dragged width
// while others come and go. With two or more threads each column carries a
// floating pill: the thread's settings (its model's name when the model is
// offered, else only the icon) and its delete dialog. In the vertical layout
// the input column is the last pane ("ConversationInputSection", 400 px at
// first), built by the slot the conversation view gives.
//
// The dragged widths reset when the content tab is told of (all but the
// input column's) and when the layout changes (all of them).
//
//   ThreadsSection(ElementId::code_location(), window_state, app_state).vertical_input(build_input_column).into_element();

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "headless/components/resizer/xrenderer.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::threads_section {

inline constexpr std::string_view kInputColumnKey = "ConversationInputSection";
inline constexpr float kInputColumnWidth = 400.0f;

// The input column's initial width, kept per section.
struct ThreadsSectionRenderer {
  float input_width { kInputColumnWidth };
};

using PaneBuilder = std::function<loom::element::AnyElement(loom::window::Window&, loom::app::App&)>;

class ThreadsSection : public headless::components::Component<ThreadsSection> {
 public:
  ThreadsSection(loom::element::ElementId id, loom::app::Entity<AIChatWindowState> window_state,
                 loom::app::Entity<app::app_state::AppState> app_state)
      : m_id(std::move(id)), m_window_state(std::move(window_state)), m_app_state(std::move(app_state)) {}

  // The vertical layout's last pane: the input column.
  ThreadsSection&& vertical_input(PaneBuilder builder) && {
    m_vertical_input = std::move(builder);
    return std::move(*this);
  }

  std::optional<loom::element::ElementId> id() const { return m_id; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
  PaneBuilder m_vertical_input;
};

// The stored widths that survive a notice of the content tab (the input
// column's) and of the layout (none).
void forget_thread_widths(const loom::app::Entity<headless::components::resizer::ResizerRenderer>& resizer,
                          bool keep_input_column, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::threads_section
