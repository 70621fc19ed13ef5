/*
 * Draws the reasoning button and advances the effort setting behind it. Both public builders, one
 * for a stored thread and one for a transient thread, pass their settings and a click action to
 * the same helper. The helper has reasoning_button work out model support, icon and tooltip, then
 * adds the click listener. A click on a stored thread changes the entity and starts a background
 * write, while a transient thread changes in memory only.
 */
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/reasoning_button.h"

#include "ai-icons/ai_icon_svg.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/app/log_error.h"
#include "quorvel-ui/components/button/input_bar_button.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_checks.h"
#include "windows/ai_chat_window/xhelper/thread/update_thread.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::reasoning_button {

using loom::app::App;
using loom::app::Entity;
using models::thread::ReasoningEffort;
using quorvel_ui::components::button::Button;

// Missing support wins over the stored effort: a thread set to Two on a model without reasoning
// shows ReasoningNone.
ai_icons::AiIcon reasoning_icon(bool supported, ReasoningEffort effort) {
  if (!supported) return ai_icons::AiIcon::ReasoningNone;
  switch (effort) {
    case ReasoningEffort::One: return ai_icons::AiIcon::ReasoningEffortOne;
    case ReasoningEffort::Two: return ai_icons::AiIcon::ReasoningEffortTwo;
    case ReasoningEffort::Three: return ai_icons::AiIcon::ReasoningEffortThree;
    // None leaves the switch for the shared return below, which also catches a value outside the
    // enumerators.
    case ReasoningEffort::None: break;
  }
  return ai_icons::AiIcon::ReasoningNone;
}

std::string_view reasoning_tooltip(bool supported, ReasoningEffort effort) {
  if (!supported) return "Reasoning unsupported";
  return models::thread::reasoning_effort_label(effort);
}

// Support is looked up on every build, so a change of model takes effect when the button is next
// built. The returned button has no click listener yet; the caller adds it.
Button reasoning_button(Button button, const std::optional<xstd::SharedString>& provider_id,
                        const std::optional<xstd::SharedString>& model_id, ReasoningEffort effort,
                        const Entity<app::app_state::AppState>& app_state, App& app) {
  const bool supported = xthread::edit_thread::thread_model_supports_reasoning(provider_id, model_id, app_state, app);
  Button b = quorvel_ui::components::button::input_bar_button(std::move(button));
  b.button.disabled = !supported;
  b.button.icon_only = true;
  b.inner().bounds_name = kReasoningButtonBounds;
  // from_static expects text that outlives the button, so whatever reasoning_tooltip returns must
  // have static storage, labels included.
  b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(
      xstd::SharedString::from_static(reasoning_tooltip(supported, effort)));
  auto icon = ai_icons::ai_icon_svg(reasoning_icon(supported, effort)).style([](loom::style::StyleRefinement& s) {
    s.size.width = loom::geometry::Length(loom::geometry::px(16));
    s.size.height = loom::geometry::Length(loom::geometry::px(16));
    // A shrink factor of 0 keeps the icon at its 16 pixels when the row gets tight.
    s.flex_shrink = 0;
  });
  b.button.children.push_back(std::move(icon).into_element());
  return b;
}

// The effort is stored as text, so each step parses it, takes the next value and turns it back
// into text. All of this happens inside one update, which hands out the id and the new text for
// the write started afterwards.
void cycle_thread_reasoning_effort(const Entity<models::thread::Thread>& thread, App& app, std::source_location location) {
  auto [id, effort] = thread.update(app, [](models::thread::Thread& t, auto&) {
    t.row.reasoning_effort =
        models::thread::reasoning_effort_text(models::thread::next_reasoning_effort(models::thread::reasoning_effort_of(t.row.reasoning_effort)));
    return std::pair(t.id(), t.row.reasoning_effort);
  });
  // The new effort stays in the entity even if the write fails; the failure is only logged.
  loom::app::task_detach_and_log_err(app, xhelper::thread::update_thread_reasoning_effort(id, std::move(effort), app), location);
}

// Takes the same step as for a stored thread, but on the settings held in the entity, with no
// write to start.
void cycle_transient_thread_reasoning_effort(const Entity<models::thread::TransientThread>& thread, App& app) {
  thread.update(app, [](models::thread::TransientThread& t, auto&) {
    t.settings.reasoning_effort = models::thread::reasoning_effort_text(
        models::thread::next_reasoning_effort(models::thread::reasoning_effort_of(t.settings.reasoning_effort)));
  });
}

namespace {

// The settings are used only to draw the button. The click action receives the App of the click,
// not the one used for building.
loom::element::AnyElement clickable(const db::thread::ThreadSettings& s, const Entity<app::app_state::AppState>& app_state,
                                    std::function<void(App&)> on_click, App& app) {
  Button b = reasoning_button(Button::make(), s.provider_id, s.model_id, models::thread::reasoning_effort_of(s.reasoning_effort),
                              app_state, app);
  b.inner().click_listeners.push_back(
      [on_click = std::move(on_click)](const loom::components::ClickEvent&, loom::window::Window&, App& a) { on_click(a); });
  return std::move(b).into_element();
}

}  // namespace

// The handler captures the thread handle and not the effort drawn here. Two clicks before a redraw
// thus advance two steps, because each one reads the current value.
loom::element::AnyElement conversation_reasoning_button(const Entity<models::thread::Thread>& thread,
                                                        const Entity<app::app_state::AppState>& app_state, App& app) {
  return clickable(models::thread::thread_settings_of(thread.read(app).row), app_state,
                   [thread](App& a) { cycle_thread_reasoning_effort(thread, a); }, app);
}

// The transient thread already holds its settings in the form the helper takes, so they need no
// conversion from a row.
loom::element::AnyElement new_conversation_reasoning_button(const Entity<models::thread::TransientThread>& thread,
                                                            const Entity<app::app_state::AppState>& app_state, App& app) {
  return clickable(thread.read(app).settings, app_state, [thread](App& a) { cycle_transient_thread_reasoning_effort(thread, a); },
                   app);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::reasoning_button
