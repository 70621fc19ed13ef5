#pragma once
// AIChatWindow: the chat window's root view. Opening it builds the window
// state, starts the readers of its lists, the key reads of every provider
// and the model-list refresh loops, and registers the window's observers:
// placement saved to the settings, the window's appearance followed by the
// theme states, and the application state told when the window closes.
//
//   auto builder = chat_window_builder(config, app_state);   // 900 x 576 centred without a stored placement
//   app.open_window(std::move(builder));
//
// The window's root view is a WindowRoot over this view, so popovers open
// over it; the view draws the frame: the title bar's slot, the sidebar
// split and the toasts.

#include <vector>

#include "app/app_config_state/app_config_state.h"
#include "app/app_state/app_state.h"
#include "loom/app/app.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"

namespace quorvel_ai_chat::windows::ai_chat_window {

inline constexpr std::string_view kTarget = "quorvel_ai_chat::windows::ai_chat_window::ai_chat_window";
inline constexpr float kDefaultWindowWidth = 900.0f;
inline constexpr float kDefaultWindowHeight = 576.0f;

struct AIChatWindow {
  std::vector<loom::app::Subscription> subscriptions;
  loom::app::Entity<AIChatWindowState> state_entity;
  loom::app::Entity<app::app_state::AppState> app_state_entity;

  // Builds the state and the view; called once by the root-view builder.
  static loom::app::Entity<AIChatWindow> create(const loom::app::Entity<app::app_state::AppState>& app_state,
                                                loom::window::Window& window, loom::app::App& app);
  // The root "AIChatWindow": a full-size column of the title bar's slot,
  // the "Sidebar" split (the sidebar's slot beside the content's) and the
  // toaster's view.
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The new-conversation screen (tab 1) shown, the temporary conversations
// deleted: what "New conversation" in the title bar does.
void begin_new_conversation(const loom::app::Entity<AIChatWindowState>& window_state, loom::app::App& app);
// "ai_chat_window::NewConversation" that no element takes (ctrl-n from any
// focus) begins a new conversation in the open chat window; none open,
// nothing happens. Called once at start-up.
void listen_for_new_conversation(loom::app::App& app);

// The open conversation before one is opened: id 0, nothing set, no threads.
models::conversation::Conversation conversation_placeholder(loom::app::App& app);

// A new conversation begun (tab 1): the open conversation is the
// placeholder again, and its views hear of it.
void reset_conversation_on_new_tab(const loom::app::Entity<AIChatContentTab>& tab,
                                   const loom::app::Entity<models::conversation::Conversation>& conversation,
                                   loom::app::App& app);

// The window options: the stored placement and display, else 900 x 576
// centred on the primary display; at least 800 x 200; the title bar drawn
// by the window. The root view is the chat window over `app_state`.
loom::window::WindowBuilder chat_window_builder(const app::app_config_state::AppConfigState& config,
                                                loom::app::Entity<app::app_state::AppState> app_state,
                                                loom::app::App& app);

// Windowed bounds of `size` centred on `display` (the origin plus half the
// display's size less half the window's).
loom::platform::WindowBounds centered_window_bounds(const loom::platform::PlatformDisplay* display,
                                                    loom::geometry::Size<loom::geometry::Pixels> size);

// The end of a sidebar resize: the width into the window's shared cell
// (used at the next render) and into the settings file.
void save_sidebar_width(float completed_width, const std::shared_ptr<float>& sidebar_width,
                        const loom::app::Entity<app::app_config_state::AppConfigState>& config, loom::app::App& app);

// The key read of every provider of the list, started in list order. A
// keyring that fails is told once: one ERROR line and one toast of
// kKeyringFailure and the store's error (which never holds a key).
inline constexpr std::string_view kKeyringFailure = "keys cannot be read from the system keyring: ";
void xread_provider_api_keys(loom::app::App& app, const loom::app::Entity<app::app_state::AppState>& app_state,
                             const loom::app::Entity<headless::components::toaster::Toaster>& toaster);

}  // namespace quorvel_ai_chat::windows::ai_chat_window
