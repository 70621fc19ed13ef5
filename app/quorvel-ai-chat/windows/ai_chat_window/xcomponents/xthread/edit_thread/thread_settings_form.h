#pragma once
// The nine entries both thread settings drawers show, in this order:
// "Model", "Reasoning effort", "Message context limit", "Output token
// limit", "System prompt", then the temperature, presence penalty,
// frequency penalty and top P sliders with their scale words. Absent
// sampling values show their defaults and stay absent until a slider
// moves. Every edit goes to the drawer's `change`, which applies it to its
// thread (and stores it where the drawer does). The triggers and fields
// are tab stops (the model 10, the rest 50); the controls report their
// bounds under the names below.
//
//   ThreadSettingsForm form;
//   form.values = thread_settings_of(thread.row);
//   form.change = [](const Edit& edit, App& app) { ... };
//   body.child(thread_settings_form(std::move(form), size, window, app));

#include <cstdint>
#include <functional>
#include <optional>

#include "db/thread/create_thread.h"
#include "loom/app/app.h"
#include "loom/element/any_element.h"
#include "quorvel-ui/components/drawer/drawer_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

using Edit = std::function<void(db::thread::ThreadSettings&)>;
using Change = std::function<void(const Edit& edit, loom::app::App& app)>;

inline constexpr const char* kReasoningEffortBounds = "thread_settings_reasoning_effort";
inline constexpr const char* kMessageContextBounds = "thread_settings_message_context_limit";
inline constexpr const char* kOutputTokenLimitBounds = "thread_settings_output_token_limit";
inline constexpr const char* kSystemPromptBounds = "thread_settings_system_prompt";
// The sliders': "thread_settings_temperature", "..._presence_penalty",
// "..._frequency_penalty", "..._top_p".
inline constexpr const char* kSliderBoundsPrefix = "thread_settings_";

struct ThreadSettingsForm {
  db::thread::ThreadSettings values;
  // What an absent temperature shows: 1.0 for a saved thread, 0.5 on the
  // new-conversation screen.
  float absent_temperature { 1.0f };
  bool reasoning_supported { false };
  // The model entry's control.
  std::optional<loom::element::AnyElement> model_select;
  Change change;
};

loom::element::AnyElement thread_settings_form(ThreadSettingsForm form, std::uint8_t size, loom::window::Window& window,
                                               loom::app::App& app);

// A drawer content of size 1 titled "Thread" (its "x" closes it) over the
// body, which is given the drawer's size.
using DrawerBody = std::function<loom::element::AnyElement(std::uint8_t size, loom::window::Window&, loom::app::App&)>;
loom::app::Entity<quorvel_ui::components::drawer::DrawerContent> new_thread_settings_drawer(DrawerBody body, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
