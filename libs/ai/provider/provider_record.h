#pragma once
// The five fields every provider record has, and the handle to the shared
// HTTP client through which the provider's requests go. The per-provider
// records (OpenAIProvider, OllamaProvider, ...) extend it with their model list.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http-client/http_client.h"
#include "xstd/shared_string.h"

namespace ai::provider {

struct ProviderRecord {
  // The provider id ("open-ai"); threads and conversations name their provider by it.
  xstd::SharedString id;
  // The display name.
  xstd::SharedString name;
  // Markdown help text of the provider's settings form.
  xstd::SharedString instructions;
  // The API base URL; request paths such as "/v1/responses" are appended.
  xstd::SharedString api_url;
  // The user's key or token, as stored (not trimmed); absent until set.
  std::optional<xstd::SharedString> api_key;
  std::shared_ptr<http_client::HttpClient> http_client;
  // The base URL the provider was built with, which the settings' Reset
  // restores for the providers whose address the user chooses.
  xstd::SharedString default_api_url;
};

// "Name { id: "...", name: "...", instructions: "...", api_url: "...", api_key: "sk-ab..." }",
// with api_key: "None" when there is no key. The key is never written in full.
std::string provider_record_debug(std::string_view record_name, const ProviderRecord& record);
// The same fields, one a line, indented by four blanks, each followed by a comma.
std::string provider_record_debug_multiline(std::string_view record_name, const ProviderRecord& record);

// The diagnostic form of a key: its first five characters and "...". A key of
// five characters or fewer shows only "...", so no key is ever written whole.
std::string api_key_debug_text(std::string_view key);

}  // namespace ai::provider
