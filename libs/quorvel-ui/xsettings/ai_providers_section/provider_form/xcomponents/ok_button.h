#pragma once
// Save of a provider form. For a provider whose address the user chooses,
// an edited URL is checked ("API base should be a valid URL"), stored in
// the provider (the application state writes LM Studio's and Ollama's to
// the settings file) and its server's model list fetched, which reaches
// the provider, and with it the chat window's model list, as soon as it
// comes. For a provider that takes a key, an edited key (an emptied field
// too) is set in the provider and written to the Keychain under the
// provider's URL; it runs after the URL step, so Amazon Bedrock's key is
// stored under the URL just saved, and a changed Bedrock URL takes its
// stored key along; either way no entry stays under the former URL. The
// status shows the outcome for three seconds; failures of the key store
// are logged at error level with `location`.
// A form with nothing edited does nothing.
//
//   save_provider_form(provider, renderer, app);

#include <source_location>

#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xrenderer.h"

namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::ok_button {

inline constexpr std::string_view kTarget = "quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::ok_button";
// How long the status shows a Save's outcome.
inline constexpr std::chrono::seconds kStatusHold {3};

void save_provider_form(const loom::app::Entity<ai::provider::Provider>& provider,
                        const loom::app::Entity<xrenderer::ProviderFormRenderer>& renderer, loom::app::App& app,
                        std::source_location location = std::source_location::current());

}  // namespace quorvel_ui::xsettings::ai_providers_section::provider_form::xcomponents::ok_button
