#pragma once
// Model lists fetched from a provider's server: OpenRouter ("api/v1/models"),
// LM Studio ("api/v0/models") and Ollama ("api/tags"), each below the base
// URL with one slash between them, whatever the base ends in. Every other provider answers with its current list, without a
// request. Runs on the async I/O runtime, on a copy of the provider; a run
// gives a whole list or an error, never part of one. No key is sent.
//
//   auto models = co_await request_models(provider_copy);
//
// A list is read whole before it is parsed, and at most kModelListBytes of
// it: a larger one (or one that declares more) fails with "response body
// is larger than 16 MiB" as soon as it passes the bound.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/provider/model_entry.h"
#include "ai/provider/provider.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider {

// Far above the longest real list (OpenRouter's, some hundreds of KiB).
inline constexpr std::uint64_t kModelListBytes = 16 * 1024 * 1024;

// True for OpenRouter, LM Studio and Ollama.
bool are_models_updatable(const Provider& provider);

scheduler::Task<xstd::Result<std::vector<ModelEntry>>> request_models(Provider provider);

// The Ollama client's base: the URL with "/" as its path when it has none.
std::string ollama_normalized_base(std::string_view api_url);

// `path` below `base` with exactly one slash between them, whether the base
// ends in slashes or not: ("http://h:1/ollama", "api/tags") and
// ("http://h:1/ollama/", "api/tags") both give "http://h:1/ollama/api/tags".
std::string join_url_path(std::string_view base, std::string_view path);

}  // namespace ai::provider
