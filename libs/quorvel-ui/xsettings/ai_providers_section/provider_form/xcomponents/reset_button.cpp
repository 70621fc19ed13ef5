/*
 * Takes a form back to its defaults in one synchronous pass, leaving only the deletion of the
 * stored key to a detached task. The provider changes first, then the renderer's pending edit and
 * last seen text, and the text input last. That order matters, because writing to the input
 * notifies the form's observer, which compares against the last seen text.
 */
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xcomponents/reset_button.h"

#include "loom/app/log_error.h"
#include "quorvel-ui/xkeychain/delete_api_key.h"
#include "xlog/xlog.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::reset_button {

using ai::provider::Provider;
using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using xrenderer::ProviderFormRenderer;

void reset_provider_form(const Entity<Provider>& provider, const Entity<ProviderFormRenderer>& renderer, App& app,
                         std::source_location location) {
  XLOG_DEBUG(kTarget, "reset");
  // A copy, so the address and kind read below are those from before the updates.
  const Provider copy = provider.read(app);
  renderer.update(app, [](ProviderFormRenderer& r, Context<ProviderFormRenderer>&) { r.status = components::async_status_icon::AsyncStatus::awaiting(); });
  // NOTE: the entry to delete is the one under the address in use until
  // now: after a changed Bedrock URL, the default's entry is not the one
  // holding the key the user asks to remove.
  const xstd::SharedString in_use = copy.api_url();
  if (xrenderer::has_url_field(copy.kind())) {
    const xstd::SharedString fallback = copy.record().default_api_url;
    provider.update(app, [&](Provider& p, Context<Provider>& cx) {
      p.set_api_url(fallback);
      cx.notify();
    });
    auto input = renderer.update(app, [&](ProviderFormRenderer& r, Context<ProviderFormRenderer>&) {
      r.api_url.reset();
      // Must match the text written below: the observer then finds nothing new, and `api_url`
      // stays absent instead of becoming an edit.
      r.seen_api_url = std::string(fallback.view());
      return r.api_url_input;
    });
    // Written once the renderer's update has returned, since the observer of this input updates
    // the renderer itself.
    if (input) xrenderer::set_input_text(*input, fallback.view(), app);
  }
  if (xrenderer::has_key_field(copy.kind())) {
    provider.update(app, [&](Provider& p, Context<Provider>& cx) {
      p.record().api_key.reset();
      cx.notify();
    });
    XLOG_DEBUG(kTarget, "delete_api_key, api_url={}", in_use.view());
    // Uses `in_use`, as the provider may already hold the default URL by now. The click does not
    // wait for the result.
    loom::app::task_detach_and_log_err(app, xkeychain::delete_api_key(app, in_use), location);
    auto input = renderer.update(app, [&](ProviderFormRenderer& r, Context<ProviderFormRenderer>&) {
      r.api_key.reset();
      // An empty last seen text matches the "" written below, so a later Save finds no key edit.
      r.seen_api_key.clear();
      return r.api_key_input;
    });
    if (input) xrenderer::set_input_text(*input, "", app);
  }
  renderer.update(app, [](ProviderFormRenderer& r, Context<ProviderFormRenderer>& cx) {
    r.status = components::async_status_icon::AsyncStatus::initial();
    cx.notify();
  });
}

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::reset_button
