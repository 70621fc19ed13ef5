#pragma once
// Provider: the closed set of AI providers. Each value is one of fifteen
// variants, each holding its provider record (identity, settings help text,
// API base URL, the user's key, the model list and the shared HTTP client).
// Providers are values: a copy copies the strings by reference, the lists by
// value and the client handle. The UI keeps providers on the main thread;
// request tasks on the runtime work on copies.
//
//   open_ai::OpenAIProvider record;
//   record.id = "open-ai";
//   record.name = "OpenAI";
//   record.models = built_in_models(ProviderKind::OpenAI);
//   auto provider = Provider::make<ProviderKind::OpenAI>(std::move(record));
//   provider.set_api_key(key);
//   provider.models();   // the catalogue, or the disabled placeholder without a usable key

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/provider/amazon_bedrock/provider.h"
#include "ai/provider/anthropic/provider.h"
#include "ai/provider/deep_seek/provider.h"
#include "ai/provider/github_copilot/provider.h"
#include "ai/provider/google_ai/provider.h"
#include "ai/provider/hugging_face/provider.h"
#include "ai/provider/kling_ai/provider.h"
#include "ai/provider/lm_studio/provider.h"
#include "ai/provider/model_entry.h"
#include "ai/provider/ollama/provider.h"
#include "ai/provider/open_ai/provider.h"
#include "ai/provider/open_router/provider.h"
#include "ai/provider/provider_icon.h"
#include "ai/provider/provider_record.h"
#include "ai/provider/replicate/provider.h"
#include "ai/provider/speech_request.h"
#include "ai/provider/stability/provider.h"
#include "ai/provider/vercel/provider.h"
#include "ai/provider/x_ai/provider.h"
#include "scheduler/task.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider {

// The variant number is the index of every per-provider table.
enum class ProviderKind : std::uint8_t {
  OpenAI = 0,
  HuggingFace = 1,
  Stability = 2,
  OpenRouter = 3,
  Anthropic = 4,
  GoogleAI = 5,
  XAI = 6,
  LMStudio = 7,
  Vercel = 8,
  GithubCopilot = 9,
  Ollama = 10,
  AmazonBedrock = 11,
  KlingAI = 12,
  DeepSeek = 13,
  Replicate = 14,
};

inline constexpr std::size_t kProviderKindCount = 15;

// Every kind, in variant order.
std::span<const ProviderKind> all_provider_kinds();
// The variant name ("OpenAI", "Vercel", ...).
std::string_view provider_kind_name(ProviderKind kind);
// The record type's name ("OpenAIProvider"; Vercel's is "XAIProvider").
std::string_view provider_record_name(ProviderKind kind);
// The provider id ("open-ai", "vercel", ...).
std::string_view provider_kind_id(ProviderKind kind);
// The kind whose id equals `id` exactly, or none.
std::optional<ProviderKind> provider_kind_from_id(std::string_view id);
ProviderIcon provider_kind_icon(ProviderKind kind);

// The provider's disabled placeholder entry: built once, on first use, and
// kept for the life of the process (safe to call from any thread).
const ModelEntry& placeholder_entry(ProviderKind kind);

// The built-in model list of a provider: the provider's catalogues in the
// order language, image, video. Empty for OpenRouter, LM Studio, Ollama and
// Amazon Bedrock, whose lists come from elsewhere.
std::vector<ModelEntry> built_in_models(ProviderKind kind);

// "Provide your " + name + " API key in settings to continue".
xstd::SharedString provide_api_key_message(std::string_view name);

class Provider {
 public:
  using Variant = std::variant<open_ai::OpenAIProvider, hugging_face::HuggingFaceProvider, stability::StabilityProvider,
                               open_router::OpenRouterProvider, anthropic::AnthropicProvider,
                               google_ai::GoogleAIProvider, x_ai::XAIProvider, lm_studio::LMStudioProvider,
                               x_ai::XAIProvider, github_copilot::GithubCopilotProvider, ollama::OllamaProvider,
                               amazon_bedrock::AmazonBedrockProvider, kling_ai::KlingAIProvider,
                               deep_seek::DeepSeekProvider, replicate::ReplicateProvider>;
  static_assert(std::variant_size_v<Variant> == kProviderKindCount);

  template <ProviderKind K>
  using Record = std::variant_alternative_t<static_cast<std::size_t>(K), Variant>;

  template <ProviderKind K>
  static Provider make(Record<K> record) {
    return Provider(Variant(std::in_place_index<static_cast<std::size_t>(K)>, std::move(record)));
  }

  ProviderKind kind() const { return static_cast<ProviderKind>(m_variant.index()); }
  std::string_view kind_name() const { return provider_kind_name(kind()); }

  // The record of variant K, or null when the provider is another variant.
  template <ProviderKind K>
  Record<K>* get() {
    return std::get_if<static_cast<std::size_t>(K)>(&m_variant);
  }
  template <ProviderKind K>
  const Record<K>* get() const {
    return std::get_if<static_cast<std::size_t>(K)>(&m_variant);
  }

  // The five shared fields and the client handle, whatever the variant.
  ProviderRecord& record();
  const ProviderRecord& record() const;

  const xstd::SharedString& id() const { return record().id; }
  const xstd::SharedString& name() const { return record().name; }
  const xstd::SharedString& instructions() const { return record().instructions; }
  const xstd::SharedString& api_url() const { return record().api_url; }
  // The key as stored: not trimmed, so a key of blanks is returned as it is.
  const std::optional<xstd::SharedString>& api_key() const { return record().api_key; }
  const std::shared_ptr<http_client::HttpClient>& http_client() const { return record().http_client; }

  // The key for an operation that needs one, used as stored; without a key
  // the error "Provide your <name> API key in settings to continue".
  xstd::Result<xstd::SharedString> require_api_key() const;

  Provider& set_api_url(xstd::SharedString url);
  // Stores the key (sharing its text) in place of the one held before.
  Provider& set_api_key(xstd::SharedString key);
  // Stores a list fetched at run time. OpenRouter replaces its list, LM Studio
  // keeps the list as its (now present) list, Ollama does the same after
  // setting every entry's modalities to [Text]; every other variant drops it.
  Provider& set_fetched_models(std::vector<ModelEntry> models);

  // A provider is usable when LM Studio or Ollama holds a fetched list (an
  // empty one counts), or when any other variant holds a key that is not
  // blank after trimming white space at both ends.
  bool is_usable() const;
  // A copy of the provider's list when usable, else a one-entry list holding
  // the provider's disabled placeholder.
  std::vector<ModelEntry> models() const;
  const ModelEntry& placeholder() const { return placeholder_entry(kind()); }

  ProviderIcon icon() const { return provider_kind_icon(kind()); }

  // Log lines only: "OpenAI(OpenAIProvider { id: ..., api_key: "sk-ab..." })".
  std::string debug() const;

  const Variant& variant() const { return m_variant; }

 private:
  explicit Provider(Variant variant) : m_variant(std::move(variant)) {}

  Variant m_variant;
};

// The provider's speech of `request`: OpenAI's request, or "<name> does
// not support speech request" for every other provider.
scheduler::Task<xstd::Result<SpeechResponse>> request_speech(Provider provider, SpeechRequest request);

}  // namespace ai::provider
