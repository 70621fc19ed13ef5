#pragma once
// Reset of a provider form, done within the click. A provider whose
// address the user chooses gets its default URL back (the URL field shows
// it, no edit pending). A provider that takes a key loses it: the provider
// holds none, the key field is emptied and the Keychain entry under the
// URL in use until now is deleted in the background (a failure is logged
// at error level with `location`). The status stays as it was after.
//
//   reset_provider_form(provider, renderer, app);

#include <source_location>

#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xrenderer.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::reset_button {

inline constexpr std::string_view kTarget =
    "quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::reset_button";

void reset_provider_form(const loom::app::Entity<ai::provider::Provider>& provider,
                         const loom::app::Entity<xrenderer::ProviderFormRenderer>& renderer, loom::app::App& app,
                         std::source_location location = std::source_location::current());

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::reset_button
