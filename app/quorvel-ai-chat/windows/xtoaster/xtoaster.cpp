/*
 * Builds the chat window's toasts and pushes them onto its toaster. Both kinds follow the same
 * order: create the toast entity, fill it in, turn its duration off, then push it, so it is
 * complete by the time the toaster holds it. toast_texts goes the other way and reads the texts
 * back out of the toaster.
 */
#include "windows/xtoaster/xtoaster.h"

#include "quorvel-ui/components/toaster/toast.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::xtoaster {

namespace toast = quorvel_ui::components::toaster::toast;

loom::app::Entity<Toaster> new_toaster(loom::app::App& app) {
  return Toaster::new_entity(headless::components::toaster::ToastPlacement::TopRight, app);
}

void show_toast(loom::app::App& app, const loom::app::Entity<Toaster>& toaster, xstd::SharedString message) {
  XLOG_DEBUG(kTarget, "toast, message={}", message.view());
  auto shown = toast::Toast::new_entity(app);
  shown.update(app, [&](toast::Toast& t, auto&) { t.set_text(std::move(message)); });
  toast::toast_set_no_duration(shown, app);
  toast::push_toast(toaster, shown, app);
}

void toast_please_select_model(loom::app::App& app, const loom::app::Entity<Toaster>& toaster) {
  show_toast(app, toaster, xstd::SharedString("Please select a model"));
}

void toast_app_update(loom::app::App& app, const loom::app::Entity<Toaster>& toaster,
                      const loom::app::Entity<xupdate::UpdateState>& update_state) {
  const xupdate::UpdateStatus status = update_state.read(app).status;
  // Both tests are needed: the version is optional and is dereferenced below, so an Updated status
  // without one shows nothing.
  if (status.kind != xupdate::UpdateStatus::Kind::Updated || !status.version) return;
  XLOG_DEBUG(kAppUpdateTarget, "toast_app_update");
  auto shown = toast::Toast::new_entity(app);
  shown.update(app, [&](toast::Toast& t, auto&) {
    t.set_text(toast::update_toast_text(*status.version));
    t.set_element_hook(toast::restart_on_click);
  });
  toast::toast_set_no_duration(shown, app);
  toast::push_toast(toaster, shown, app);
}

std::vector<std::string> toast_texts(loom::app::App& app, const loom::app::Entity<Toaster>& toaster) {
  std::vector<std::string> out;
  for (const auto& entry : toaster.read(app).toasts.read(app).toasts) {
    // The toaster's entries hold views of any type; this check must come before from_any, which
    // treats the entity as a Toast.
    if (entry.view.entity().entity_type() != loom::type_id<toast::Toast>()) continue;
    const auto shown = loom::entity::Entity<toast::Toast>::from_any(entry.view.entity());
    const auto& text = shown.read(app).text;
    // A toast without text still adds an empty string, so the result has one entry per Toast.
    out.push_back(text ? std::string(text->view()) : std::string());
  }
  return out;
}

}  // namespace quorvel_ai_chat::windows::xtoaster
