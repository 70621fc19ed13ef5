#pragma once
// The provider table: the fourteen providers the application offers (every
// provider the AI layer knows except Amazon Bedrock), each with its id,
// display name, help text, default base URL, no key and its built-in
// models. GitHub Copilot's key comes from "GITHUB_TOKEN", read once.

#include <memory>
#include <optional>
#include <span>

#include "ai/provider/provider.h"
#include "http-client/http_client.h"
#include "xstd/shared_string.h"

namespace quorvel_ai_chat::app::app_state {

using ai::provider::ProviderKind;

// The order in which the application state creates them.
std::span<const ProviderKind> provider_creation_order();
// The order of the providers list (the settings window's list).
std::span<const ProviderKind> provider_display_order();

// "https://api.openai.com", "http://localhost:11434", ...: no trailing slash.
xstd::SharedString default_api_url(ProviderKind kind);
// The markdown help text of the provider's settings form.
xstd::SharedString provider_instructions(ProviderKind kind);

// The provider as the table builds it. `github_token` becomes GitHub
// Copilot's key; other kinds ignore it.
ai::provider::Provider make_table_provider(ProviderKind kind, std::shared_ptr<http_client::HttpClient> client,
                                           const std::optional<xstd::SharedString>& github_token = std::nullopt);

// "GITHUB_TOKEN" exactly as set (an empty value counts); none when missing
// or not valid UTF-8.
std::optional<xstd::SharedString> github_token_from_environment();

}  // namespace quorvel_ai_chat::app::app_state
