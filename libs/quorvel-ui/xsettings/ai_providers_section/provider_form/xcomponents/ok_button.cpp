#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xcomponents/ok_button.h"

#include <string>

#include "ai/provider/provider_like.h"
#include "ai/provider/request_models.h"
#include "loom/app/log_error.h"
#include "quorvel-ui/xkeychain/create_api_key.h"
#include "quorvel-ui/xkeychain/delete_api_key.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::ok_button {

using ai::provider::ModelEntry;
using ai::provider::Provider;
using components::async_status_icon::AsyncStatus;
using loom::app::App;
using loom::app::AsyncApp;
using loom::app::Context;
using loom::app::Entity;
using loom::app::WeakEntity;
using xrenderer::ProviderFormRenderer;

namespace {

std::string models_debug(const xstd::Result<std::optional<std::vector<ModelEntry>>>& result) {
  if (result.is_error()) return "Err(" + result.error().display_chain() + ")";
  if (!result.value()) return "Ok(None)";
  std::string out = "Ok(Some([";
  for (std::size_t i = 0; i < result.value()->size(); ++i) {
    if (i) out += ", ";
    out += (*result.value())[i].debug();
  }
  return out + "]))";
}

// The URL step: checked on the runtime, stored in the provider, then the
// model list of a provider whose models the server lists. The outcome;
// only the debug line records a failure. `key_follows`: the key step
// writes a key under the new URL next, so the stored one is not copied
// there, but its former entry goes all the same. Each step holds the
// provider and the form weakly while its work is out: the application may
// quit meanwhile.
scheduler::Task<bool> url_step(AsyncApp app, WeakEntity<Provider> provider, xstd::SharedString url, bool move_key,
                               bool key_follows) {
  auto checking = app.try_update([&](App& cx) -> xstd::Result<scheduler::Task<xstd::Result<void>>> {
    XLOG_DEBUG(kTarget, "validate_api_url");
    Provider copy = TRY(provider.upgrade_or_released()).read(cx);
    return xruntime::spawn_runtime(cx, [copy = std::move(copy), url]() mutable {
      return ai::provider::validate_api_url(std::move(copy), url);
    });
  });
  if (checking.is_error()) co_return false;
  xstd::Result<void> checked = co_await std::move(checking).value();
  XLOG_DEBUG(kTarget, "set_api_url, api_url={}", url.view());
  if (checked.is_error()) {
    XLOG_DEBUG(kTarget, "request_models={}", models_debug(xstd::Result<std::optional<std::vector<ModelEntry>>>(std::move(checked).error())));
    co_return false;
  }
  auto stored = app.try_update([&](App& cx) {
    return provider.update(cx, [&](Provider& p, Context<Provider>& pcx) {
      xstd::SharedString former = p.api_url();
      p.set_api_url(url);
      pcx.notify();
      return std::pair(former, Provider(p));
    });
  });
  if (stored.is_error()) co_return false;
  auto [former, copy] = std::move(stored).value();
  bool ok = true;
  // The stored key goes along to the entry of the new URL, which every
  // later read looks up; the former entry goes, so no key stays behind
  // under an address no longer used.
  if (move_key && copy.api_key() && former.view() != url.view()) {
    xstd::Result<void> written = xstd::ok();
    if (!key_follows) written = co_await xkeychain::create_api_key(app, url, *copy.api_key());
    if (written.is_error()) {
      loom::app::log_error_with_location(written.error());
      ok = false;
    } else {
      auto removing = app.update([&](App& cx) { return xkeychain::delete_api_key(cx, former); });
      if (removing.ok()) {
        auto removed = co_await std::move(removing).value();
        if (removed.is_error()) loom::app::log_error_with_location(removed.error());
      }
    }
  }
  const bool updatable = ai::provider::are_models_updatable(copy);
  XLOG_DEBUG(kTarget, "request_models, are_models_updatable={}", updatable);
  xstd::Result<std::optional<std::vector<ModelEntry>>> fetched = std::optional<std::vector<ModelEntry>>();
  if (updatable) {
    auto requesting = app.update([&](App& cx) {
      return xruntime::spawn_runtime(cx, [copy]() mutable { return ai::provider::request_models(std::move(copy)); });
    });
    if (requesting.is_error()) co_return false;
    auto models = co_await std::move(requesting).value();
    if (models.is_error()) {
      fetched = std::move(models).error();
    } else {
      fetched = std::optional<std::vector<ModelEntry>>(std::move(models).value());
    }
  }
  XLOG_DEBUG(kTarget, "request_models={}", models_debug(fetched));
  if (fetched.is_error()) co_return false;
  // NOTE: the list reaches the provider as soon as it comes, not after the
  // status has been shown: the chat window's picker offers it at once.
  if (fetched.value()) {
    (void)app.update([&](App& cx) {
      (void)provider.update(cx, [&](Provider& p, Context<Provider>& pcx) {
        p.set_fetched_models(std::move(*fetched.value()));
        pcx.notify();
      });
    });
  }
  co_return ok;
}

// The key step: the key set in the provider (used from now on, even when
// storing it fails), then written under the provider's URL as it is now.
scheduler::Task<xstd::Result<void>> key_step(AsyncApp app, WeakEntity<Provider> weak, xstd::SharedString key) {
  XLOG_DEBUG(kTarget, "validate_api_key");
  auto url = app.try_update([&](App& cx) -> xstd::Result<xstd::SharedString> {
    const auto provider = TRY(weak.upgrade_or_released());
    xstd::SharedString api_url = provider.read(cx).api_url();
    XLOG_DEBUG(kTarget, "api_url={}", api_url.view());
    provider.update(cx, [&](Provider& p, Context<Provider>& pcx) {
      p.set_api_key(key);
      pcx.notify();
    });
    return api_url;
  });
  xstd::SharedString api_url = CO_TRY(std::move(url));
  co_return co_await xkeychain::create_api_key(app, api_url, key);
}

scheduler::Task<xstd::Result<void>> save_task(AsyncApp app, WeakEntity<Provider> provider, WeakEntity<ProviderFormRenderer> renderer,
                                              std::optional<xstd::SharedString> url, std::optional<xstd::SharedString> key,
                                              bool move_key) {
  bool ok = true;
  if (url) ok = co_await url_step(app, provider, *url, move_key, key.has_value());
  xstd::Result<void> stored = xstd::ok();
  if (key) {
    stored = co_await key_step(app, provider, *key);
    ok = ok && stored.ok();
  }
  auto set_status = [&](AsyncStatus status) {
    (void)app.update([&](App& cx) {
      (void)renderer.update(cx, [&](ProviderFormRenderer& r, Context<ProviderFormRenderer>& rcx) {
        r.status = status;
        rcx.notify();
      });
    });
  };
  set_status(ok ? AsyncStatus::succeeded() : AsyncStatus::errored("Unexpected error"));
  co_await app.background_executor().timer(kStatusHold);
  set_status(AsyncStatus::initial());
  co_return stored;
}

}  // namespace

void save_provider_form(const Entity<Provider>& provider, const Entity<ProviderFormRenderer>& renderer, App& app,
                        std::source_location location) {
  const ai::provider::ProviderKind kind = provider.read(app).kind();
  const ProviderFormRenderer& r = renderer.read(app);
  std::optional<xstd::SharedString> url = xrenderer::has_url_field(kind) ? r.api_url : std::nullopt;
  std::optional<xstd::SharedString> key = xrenderer::has_key_field(kind) ? r.api_key : std::nullopt;
  if (!url && !key) return;
  renderer.update(app, [](ProviderFormRenderer& state, Context<ProviderFormRenderer>& cx) {
    state.status = AsyncStatus::awaiting();
    cx.notify();
  });
  loom::app::task_detach_and_log_err(
      app, save_task(app.to_async(), provider.downgrade(), renderer.downgrade(), std::move(url), std::move(key), xrenderer::has_key_field(kind)),
      location);
}

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::ok_button
