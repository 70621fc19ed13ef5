/*
 * Binds the same settings form to a transient thread, whose settings live in its entity. Each
 * drawing copies them into a form, and both callbacks write straight back to the entity. No task
 * is started and no row is written here, so what the user picks stays in memory as far as this
 * code goes.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/edit_transient_thread_drawer_content.h"

#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_checks.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_form.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/provider_model_select.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using models::thread::TransientThread;
using quorvel_ui::components::drawer::DrawerContent;

loom::element::AnyElement edit_transient_thread_drawer_content(const Entity<TransientThread>& transient_thread,
                                                               const Entity<app::app_state::AppState>& app_state,
                                                               std::uint8_t size, Window& window, App& app) {
  const db::thread::ThreadSettings& settings = transient_thread.read(app).settings;
  auto model = app::app_state::find_provider_model(settings.provider_id, settings.model_id, app_state, app);
  ThreadSettingsForm form;
  // The form gets a copy, so a change made in it reaches the thread only through the two callbacks
  // below.
  form.values = settings;
  form.absent_temperature = 0.5f;
  // Worked out from the model at each drawing, so after a pick the next drawing judges the new
  // model.
  form.reasoning_supported = model_supports_reasoning(model);
  // A new model keeps the chosen effort, whatever the model supports.
  form.model_select = xcomponents::provider_model_select::provider_model_select(
      model, settings.provider_id, settings.model_id, app_state,
      [transient_thread](xstd::SharedString provider_id, xstd::SharedString model_id, App& a) {
        // Both ids change in one update, so no reader finds the new model under the old provider.
        // Capturing by reference is enough, as the inner lambda is used within this call.
        transient_thread.update(a, [&](TransientThread& t, auto&) {
          t.settings.model_id = std::move(model_id);
          t.settings.provider_id = std::move(provider_id);
        });
      },
      app);
  form.change = [transient_thread](const Edit& edit, App& a) {
    // The edit works on the stored settings directly, with no comparison before and after, because
    // there is no write that an unchanged value could spare.
    transient_thread.update(a, [&](TransientThread& t, auto&) { edit(t.settings); });
  };
  return thread_settings_form(std::move(form), size, window, app);
}

Entity<DrawerContent> new_edit_transient_thread_drawer_content_entity(Entity<TransientThread> transient_thread,
                                                                      Entity<app::app_state::AppState> app_state, App& app) {
  // The closure holds the thread by a strong handle, so the settings outlive the screen that
  // opened the drawer if that screen lets go first.
  return new_thread_settings_drawer(
      [transient_thread = std::move(transient_thread), app_state](std::uint8_t size, Window& w, App& a) {
        return edit_transient_thread_drawer_content(transient_thread, app_state, size, w, a);
      },
      app);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread
