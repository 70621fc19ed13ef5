/*
 * Loads a key in three steps: enter the application for the URL and a keychain copy, read the
 * store in the background, then enter the application again to write the key. The weak provider is
 * upgraded afresh on each entry, as it may vanish during the wait. Reading several providers
 * starts one foreground task for each, joined by a shared failure report.
 */
#include "quorvel-ui/xkeychain/read_api_key.h"

#include <memory>
#include <optional>
#include <string>

#include "xkeychain/keychain.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace quorvel_ui::xkeychain {

namespace {

using StoreRead = scheduler::Task<xstd::Result<std::optional<::xkeychain::Entry>>>;

// The one report of a set of reads.
struct FailureReport {
  KeyFailure on_failure;
  bool reported { false };
};

scheduler::Task<void> read_and_report(loom::app::AsyncApp app, loom::app::WeakEntity<ai::provider::Provider> provider,
                                      std::shared_ptr<FailureReport> report) {
  auto read = co_await read_api_key(app, std::move(provider));
  if (read.ok()) co_return;
  (void)app.update([&](loom::app::App& cx) {
    // If three reads fail, the first sets the flag and the other two return here. The flag is set
    // before the callback runs.
    if (report->reported || cx.global<::xkeychain::Keychain>().cut_off()) return;
    report->reported = true;
    report->on_failure(read.error(), cx);
  });
}

}  // namespace

scheduler::Task<xstd::Result<void>> read_api_key(loom::app::AsyncApp app,
                                                 loom::app::WeakEntity<ai::provider::Provider> provider) {
  // Filled inside the update but awaited outside it, since the lambda is no coroutine. It stays
  // empty when the provider is gone, even though the update itself succeeds.
  std::optional<StoreRead> reading;
  auto started = app.update([&](loom::app::App& cx) {
    auto strong = provider.upgrade();
    if (!strong) return;
    xstd::SharedString api_url = strong->read(cx).api_url();
    XLOG_DEBUG(kReadApiKeyTarget, "set_api_key, api_url={}", api_url.view());
    ::xkeychain::Keychain keychain = cx.global<::xkeychain::Keychain>();
    // NOTE: the credential store may block (a D-Bus round trip); it runs
    // off the main thread on a copy of the keychain.
    reading.emplace(cx.background_executor().spawn(
        [keychain = std::move(keychain), api_url]() -> scheduler::Task<xstd::Result<std::optional<::xkeychain::Entry>>> {
          co_return keychain.read(api_url.view());
        }));
  });
  // The application or the provider gone: nothing to read into.
  if (started.is_error() || !reading) co_return xstd::ok();
  auto entry = co_await std::move(*reading);
  if (entry.is_error()) co_return std::move(entry).error();
  if (!entry.value()) co_return xstd::ok();
  std::vector<std::uint8_t> secret = std::move(entry.value()->secret);
  std::string text(secret.begin(), secret.end());
  std::optional<xstd::SharedString> key;
  if (xstd::string_utf::is_valid_utf8(text)) key = xstd::SharedString(std::move(text));
  (void)app.update([&](loom::app::App& cx) {
    auto strong = provider.upgrade();
    if (!strong) return;
    strong->update(cx, [&](ai::provider::Provider& p, loom::app::Context<ai::provider::Provider>& pcx) {
      // An Ollama record is left as it was, yet its observers are still notified.
      if (p.kind() != ai::provider::ProviderKind::Ollama) p.record().api_key = std::move(key);
      pcx.notify();
    });
  });
  co_return xstd::ok();
}

void read_api_keys(loom::app::App& app, const std::vector<loom::app::Entity<ai::provider::Provider>>& providers,
                   KeyFailure on_failure) {
  // Shared because the detached tasks outlive this call; the last one to finish frees the
  // callback.
  auto report = std::make_shared<FailureReport>();
  report->on_failure = std::move(on_failure);
  for (const auto& provider : providers) {
    app.foreground_executor().spawn(read_and_report(app.to_async(), provider.downgrade(), report)).detach();
  }
}

}  // namespace quorvel_ui::xkeychain
