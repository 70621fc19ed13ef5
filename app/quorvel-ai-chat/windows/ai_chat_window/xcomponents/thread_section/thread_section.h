#pragma once
// ThreadSection: one thread's message column: its messages, oldest at the
// top, in a virtualised list aligned to the bottom with 1024 px drawn
// beyond the viewport, a scrollbar over its right edge. The list's items
// follow the thread's message list through its events (an insert adds an
// unmeasured row, a removal takes its row out), so it shows its end while
// it is scrolled there (a new message, a reply that grows) and keeps its
// place once the user scrolled up. Each row is a UserMessage or an
// AssistantMessage; the first row has 3 rem above it, the last 3 rem below.
//
//   ThreadSection(ElementId::integer(thread_id), thread, openai, window_state, app_state).into_element();
//
// The list state and the subscription live in the window's element state
// under the section's id, so every thread keeps its own scroll place.

#include <cstddef>
#include <optional>
#include <string_view>

#include "ai/provider/provider.h"
#include "app/app_state/app_state.h"
#include "headless/components/component.h"
#include "loom/app/app.h"
#include "loom/components/list_state.h"
#include "models/thread/thread.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::thread_section::thread_section {

inline constexpr std::string_view kThreadSectionTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::thread_section::thread_section";
inline constexpr float kOverdraw = 1024.0f;
inline constexpr float kEndPaddingRems = 3.0f;

class ThreadSection : public headless::components::Component<ThreadSection> {
 public:
  ThreadSection(loom::element::ElementId id, loom::app::Entity<models::thread::Thread> thread,
                loom::app::Entity<ai::provider::Provider> openai, loom::app::Entity<AIChatWindowState> window_state,
                loom::app::Entity<app::app_state::AppState> app_state)
      : m_id(std::move(id)),
        m_thread(std::move(thread)),
        m_openai(std::move(openai)),
        m_window_state(std::move(window_state)),
        m_app_state(std::move(app_state)) {}

  std::optional<loom::element::ElementId> id() const { return m_id; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  loom::app::Entity<models::thread::Thread> m_thread;
  loom::app::Entity<ai::provider::Provider> m_openai;
  loom::app::Entity<AIChatWindowState> m_window_state;
  loom::app::Entity<app::app_state::AppState> m_app_state;
};

// The handles a row needs, copied into the list's row callback.
struct RowHandles {
  loom::app::Entity<models::thread::MessageList> messages;
  loom::app::Entity<ai::provider::Provider> openai;
  loom::app::Entity<AIChatWindowState> window_state;
  loom::app::Entity<app::app_state::AppState> app_state;
};

// The row of item `index`: the message's view, padded at the ends; an
// index past the thread's messages gives an empty row.
loom::element::AnyElement render_message_row(const RowHandles& handles, std::size_t index, loom::window::Window& window,
                                             loom::app::App& app);

// Keeps the list's items in step with one event of the message list.
void on_message_vec_event(loom::components::ListState list,
                          const loom::app::ListChangeEvent<models::message::Message>& event);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::thread_section::thread_section
