#pragma once
// The message text area of every input bar, over the one renderer the
// chat content keeps, so the text survives every switch of screen and
// layout: placeholder "Your message", tab index 10, "enter" left to the bar
// (it sends) and "shift-enter" a line break. After every change the text
// goes to the pending message and the number of rows (at most 5) to the
// window state, which sizes the bar.
//
//   column.child(message_text_area(renderer, window_state, app, {.max_rows = 5}));
//
// The bars' send listener: acts in the bubble phase, and only while the
// text area has the focus; "enter" on another control of the bar (a
// button, the model picker's trigger) is that control's.

#include <cstddef>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>

#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "loom/window/window.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents {

inline constexpr std::string_view kMessageTextAreaTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::message_text_area";
inline constexpr std::string_view kMessagePlaceholder = "Your message";
inline constexpr std::size_t kMaxMessageRows = 5;

struct MessageTextAreaOptions {
  // None: the area grows with its lines (the vertical column fills its box).
  std::optional<std::size_t> max_rows { kMaxMessageRows };
  bool fill { false };
  std::source_location where = std::source_location::current();
};

loom::element::AnyElement message_text_area(const loom::app::Entity<headless::components::text_input::TextInputRenderer>& renderer,
                                            const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app,
                                            MessageTextAreaOptions options = {});

// The change handler: the text into the pending message, min(rows, 5)
// into the window state (told, so the bar takes its new height).
void message_text_changed(const headless::components::text_input::TextInputRenderer& renderer,
                          const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

// Whether the bar's send listener (bubble phase only) should send: with
// the message text area focused; otherwise the key goes on to the control.
bool send_listener_acts(const loom::app::Entity<headless::components::text_input::TextInputRenderer>& renderer,
                        loom::window::Window& window, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents
