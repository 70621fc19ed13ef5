/*
 * Answers what is fixed for a provider kind from one compile-time table, and carries out the
 * Provider methods that depend on the active variant. A kind's number is at once its table row,
 * its index in the variant and the position of its placeholder, so enum, table and variant must
 * keep one order. Shared fields are reached by viewing the active alternative as its
 * ProviderRecord base, while the model lists, whose type differs between records, need std::visit
 * or get<K>(). models() asks is_usable() first and falls back to the placeholder, so a key or a
 * fetched list decides what the caller sees.
 */
#include "ai/provider/provider.h"

#include <type_traits>

#include <fmt/format.h>

#include "ai/provider/anthropic/models.h"
#include "ai/provider/deep_seek/models.h"
#include "ai/provider/github_copilot/models.h"
#include "ai/provider/google_ai/models.h"
#include "ai/provider/hugging_face/models.h"
#include "ai/provider/kling_ai/models.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/replicate/models.h"
#include "ai/provider/stability/models.h"
#include "ai/provider/vercel/models.h"
#include "ai/provider/x_ai/models.h"
#include "xstd/string_utf.h"

namespace ai::provider {

namespace {

// The strings view literals and the placeholder is a function pointer, so the table can be
// constexpr while the ModelEntry itself is built at run time.
struct KindInfo {
  ProviderKind kind;
  std::string_view variant;
  std::string_view record;
  std::string_view id;
  ProviderIcon icon;
  ModelEntry (*placeholder)();
};

// Rows must stand in enum order, because info() indexes by the kind's number and never compares
// the kind column: with the first two rows swapped, HuggingFace would answer with the id
// "open-ai". Vercel names XAIProvider because its variant slot holds that record type.
constexpr std::array<KindInfo, kProviderKindCount> kKinds {{
    {ProviderKind::OpenAI, "OpenAI", "OpenAIProvider", "open-ai", ProviderIcon::OpenAI, open_ai::placeholder_model},
    {ProviderKind::HuggingFace, "HuggingFace", "HuggingFaceProvider", "hugging-face", ProviderIcon::HuggingFace,
     hugging_face::placeholder_model},
    {ProviderKind::Stability, "Stability", "StabilityProvider", "stability", ProviderIcon::Stability,
     stability::placeholder_model},
    {ProviderKind::OpenRouter, "OpenRouter", "OpenRouterProvider", "open-router", ProviderIcon::OpenRouter,
     open_router::placeholder_model},
    {ProviderKind::Anthropic, "Anthropic", "AnthropicProvider", "anthropic", ProviderIcon::Anthropic,
     anthropic::placeholder_model},
    {ProviderKind::GoogleAI, "GoogleAI", "GoogleAIProvider", "google-ai", ProviderIcon::GoogleAI,
     google_ai::placeholder_model},
    {ProviderKind::XAI, "XAI", "XAIProvider", "x-ai", ProviderIcon::XAI, x_ai::placeholder_model},
    {ProviderKind::LMStudio, "LMStudio", "LMStudioProvider", "lm-studio", ProviderIcon::LMStudio,
     lm_studio::placeholder_model},
    {ProviderKind::Vercel, "Vercel", "XAIProvider", "vercel", ProviderIcon::V0, vercel::placeholder_model},
    {ProviderKind::GithubCopilot, "GithubCopilot", "GithubCopilotProvider", "github-copilot",
     ProviderIcon::GithubCopilot, github_copilot::placeholder_model},
    {ProviderKind::Ollama, "Ollama", "OllamaProvider", "ollama", ProviderIcon::Ollama, ollama::placeholder_model},
    {ProviderKind::AmazonBedrock, "AmazonBedrock", "AmazonBedrockProvider", "amazon-bedrock",
     ProviderIcon::AmazonBedrock, amazon_bedrock::placeholder_model},
    {ProviderKind::KlingAI, "KlingAI", "KlingAIProvider", "kling-ai", ProviderIcon::KlingAI,
     kling_ai::placeholder_model},
    {ProviderKind::DeepSeek, "DeepSeek", "DeepSeekProvider", "deep-seek", ProviderIcon::DeepSeek,
     deep_seek::placeholder_model},
    {ProviderKind::Replicate, "Replicate", "ReplicateProvider", "replicate", ProviderIcon::Replicate,
     replicate::placeholder_model},
}};

// Copied from the table at compile time, so the two cannot disagree; the separate array gives
// all_provider_kinds() contiguous kinds with static lifetime to span.
constexpr std::array<ProviderKind, kProviderKindCount> kAllKinds = [] {
  std::array<ProviderKind, kProviderKindCount> kinds {};
  for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] = kKinds[i].kind;
  return kinds;
}();

const KindInfo& info(ProviderKind kind) {
  auto index = static_cast<std::size_t>(kind);
  // A number cast to the enum from elsewhere, such as 15, has no row and must not reach the index
  // below.
  if (index >= kKinds.size()) xstd::panic("provider kind out of range");
  return kKinds[index];
}

// True for a record whose list may be absent, which tells a list not yet fetched from one fetched
// empty. The exact member type is tested, so changing it moves the record to the other branch in
// is_usable() and models().
template <class Record>
constexpr bool kHasOptionalList = std::is_same_v<decltype(Record::models), std::optional<std::vector<ModelEntry>>>;

}  // namespace

std::span<const ProviderKind> all_provider_kinds() { return kAllKinds; }

std::string_view provider_kind_name(ProviderKind kind) { return info(kind).variant; }

std::string_view provider_record_name(ProviderKind kind) { return info(kind).record; }

std::string_view provider_kind_id(ProviderKind kind) { return info(kind).id; }

std::optional<ProviderKind> provider_kind_from_id(std::string_view id) {
  // The comparison is case-sensitive, and the ids in the table are distinct, so the first hit is
  // the only one.
  for (const auto& entry : kKinds) {
    if (entry.id == id) return entry.kind;
  }
  return std::nullopt;
}

ProviderIcon provider_kind_icon(ProviderKind kind) { return info(kind).icon; }

const ModelEntry& placeholder_entry(ProviderKind kind) {
  // NOTE: a function-local static is built exactly once even when several
  // threads arrive together; the entries are immutable afterwards.
  static const std::vector<ModelEntry> entries = [] {
    std::vector<ModelEntry> built;
    built.reserve(kKinds.size());
    // The first call builds the entries of all kinds, whichever was asked for; pushing them in
    // table order makes each position equal the kind's number.
    for (const auto& entry : kKinds) built.push_back(entry.placeholder());
    return built;
  }();
  // Going through info() adds its range check before the vector is indexed.
  return entries[static_cast<std::size_t>(info(kind).kind)];
}

std::vector<ModelEntry> built_in_models(ProviderKind kind) {
  std::vector<ModelEntry> list;
  // There is no default case, so a compiler that checks enum switches can report a new kind left
  // out here.
  switch (kind) {
    case ProviderKind::OpenAI:
      // The first catalogue is assigned and the others are appended behind it, so the order of
      // these calls is the order of the result.
      list = open_ai::language_models();
      vec_append_model_entries(list, open_ai::image_models());
      vec_append_model_entries(list, open_ai::video_models());
      break;
    case ProviderKind::HuggingFace: list = hugging_face::models(); break;
    case ProviderKind::Stability: list = stability::image_models(); break;
    case ProviderKind::Anthropic: list = anthropic::language_models(); break;
    case ProviderKind::GoogleAI: list = google_ai::language_models(); break;
    case ProviderKind::XAI:
      list = x_ai::language_models();
      vec_append_model_entries(list, x_ai::image_models());
      vec_append_model_entries(list, x_ai::video_models());
      break;
    case ProviderKind::Vercel: list = vercel::language_models(); break;
    case ProviderKind::GithubCopilot: list = github_copilot::language_models(); break;
    case ProviderKind::DeepSeek: list = deep_seek::language_models(); break;
    case ProviderKind::KlingAI: list = kling_ai::video_models(); break;
    case ProviderKind::Replicate:
      list = replicate::image_models();
      vec_append_model_entries(list, replicate::video_models());
      break;
    case ProviderKind::OpenRouter:
    case ProviderKind::LMStudio:
    case ProviderKind::Ollama:
    case ProviderKind::AmazonBedrock: break;
  }
  return list;
}

xstd::SharedString provide_api_key_message(std::string_view name) {
  return xstd::SharedString(fmt::format("Provide your {} API key in settings to continue", name));
}

// The explicit return type gives std::visit the same base reference for every alternative; without
// it the lambda would return a different record type by value each time and the visit would not
// compile.
ProviderRecord& Provider::record() {
  return std::visit([](auto& record) -> ProviderRecord& { return record; }, m_variant);
}

const ProviderRecord& Provider::record() const {
  return std::visit([](const auto& record) -> const ProviderRecord& { return record; }, m_variant);
}

// Only presence is tested here: a stored key of two blanks is returned, although is_usable()
// answers false for it.
xstd::Result<xstd::SharedString> Provider::require_api_key() const {
  if (!api_key()) return xstd::error(provide_api_key_message(name().view()).into_string());
  return *api_key();
}

Provider& Provider::set_api_url(xstd::SharedString url) {
  // default_api_url stays as it was, so the address the provider was built with survives the
  // change.
  record().api_url = std::move(url);
  return *this;
}

Provider& Provider::set_api_key(xstd::SharedString key) {
  record().api_key = std::move(key);
  return *this;
}

Provider& Provider::set_fetched_models(std::vector<ModelEntry> models) {
  switch (kind()) {
    // kind() and get<K>() read the same variant index, so the pointer is not null inside its own
    // case.
    case ProviderKind::OpenRouter: get<ProviderKind::OpenRouter>()->models = std::move(models); break;
    case ProviderKind::LMStudio: get<ProviderKind::LMStudio>()->models = std::move(models); break;
    case ProviderKind::Ollama:
      // NOTE: the Ollama chat path carries text only, whatever a model reports.
      for (auto& entry : models) {
        // The entries are changed before the list is moved into the record, since `models` must
        // not be relied on afterwards.
        entry.set_input_modalities({ Modality::Text });
        entry.set_output_modalities({ Modality::Text });
      }
      get<ProviderKind::Ollama>()->models = std::move(models);
      break;
    default: break;  // a built-in list never changes; the given list is dropped
  }
  return *this;
}

bool Provider::is_usable() const {
  return std::visit(
      [](const auto& record) {
        using Record = std::remove_cvref_t<decltype(record)>;
        // The branch is chosen at compile time because has_value() does not exist on the plain
        // vector the other records hold.
        if constexpr (kHasOptionalList<Record>) {
          return record.models.has_value();
        } else {
          // Trimming serves the test alone; the stored key keeps its blanks.
          return record.api_key.has_value() && !xstd::string_utf::trim_white_space(record.api_key->view()).empty();
        }
      },
      m_variant);
}

std::vector<ModelEntry> Provider::models() const {
  // This guard also makes the dereference of the optional list below valid: a usable provider of
  // that sort has one.
  if (!is_usable()) return { placeholder() };
  return std::visit(
      [](const auto& record) -> std::vector<ModelEntry> {
        using Record = std::remove_cvref_t<decltype(record)>;
        if constexpr (kHasOptionalList<Record>) {
          return *record.models;
        } else {
          return record.models;
        }
      },
      m_variant);
}

std::string Provider::debug() const {
  // The outer name tells apart the two kinds that share a record type: Vercel prints as
  // "Vercel(XAIProvider { ... })".
  return fmt::format("{}({})", kind_name(), provider_record_debug(provider_record_name(kind()), record()));
}

namespace {
// The name is taken by value because the coroutine's frame then owns it, while the provider it
// came from is gone once request_speech() has returned.
scheduler::Task<xstd::Result<SpeechResponse>> speech_unsupported(xstd::SharedString name) {
  co_return xstd::error(name.into_string() + " does not support speech request");
}
}  // namespace

scheduler::Task<xstd::Result<SpeechResponse>> request_speech(Provider provider, SpeechRequest request) {
  // `provider` is this function's own copy, so its record can be moved out without touching the
  // caller's.
  if (auto* record = provider.get<ProviderKind::OpenAI>()) return open_ai::request_speech(std::move(*record), std::move(request));
  return speech_unsupported(provider.name());
}

}  // namespace ai::provider
