#pragma once
// The icon buttons of the input bars, in their one look (input_bar_button,
// an icon as the only child): the layout
// toggle, the temporary and web-search toggles of an open conversation and
// of the new-conversation screen, and the send button. A toggle of the
// open conversation holds the flag it showed and writes its negation; the
// new-conversation ones flip the pending conversation's flag.
//
//   row.child(layout_toggle_button(window_state, app));
//   row = send_button(std::move(row), [=](Window&, App& a) { send(...); }, window, app);

#include <functional>
#include <source_location>
#include <string_view>

#include "loom/app/app.h"
#include "loom/components/div.h"
#include "quorvel-ui/components/button/input_bar_button.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input {

inline constexpr std::string_view kSwitchToVerticalLayout = "Switch to vertical layout";
inline constexpr std::string_view kSwitchToHorizontalLayout = "Switch to horizontal layout";
inline constexpr std::string_view kSwitchToTemporary = "Switch to temporary conversation";
inline constexpr std::string_view kSwitchToPermanent = "Switch to permanent conversation";
inline constexpr std::string_view kWebSearch = "Web search";
inline constexpr std::string_view kSend = "Send";
inline constexpr std::int64_t kInputTabIndex = quorvel_ui::components::button::kInputBarTabIndex;

// The input bars' icon button: `name` in the frame's named bounds, a text
// tooltip, the icon.
quorvel_ui::components::button::Button input_icon_button(std::string_view name, std::string_view tooltip,
                                                         std::source_location where = std::source_location::current());

// Horizontal: "layout-sidebar-right", vertical: "layout-bottombar"; the
// tooltip names the other layout; a click flips the layout read now.
loom::element::AnyElement layout_toggle_button(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

// The open conversation's switches.
loom::element::AnyElement temporary_toggle_button(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);
loom::element::AnyElement web_search_button(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);

// The new-conversation screen's switches, on the pending conversation.
loom::element::AnyElement transient_temporary_toggle_button(const loom::app::Entity<AIChatWindowState>& window_state,
                                                            loom::app::App& app);
loom::element::AnyElement transient_web_search_button(const loom::app::Entity<AIChatWindowState>& window_state,
                                                      loom::app::App& app);

// `row` with the send button ("Send", tab index 10) at its end.
loom::components::Div send_button(loom::components::Div row, std::function<void(loom::window::Window&, loom::app::App&)> on_send,
                                  loom::window::Window& window, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input
