/*
 * Builds a provider from its kind: a switch of constant rows gives the name, base URL and help
 * text, and a template copies them into the record type of that kind. make_table_provider turns
 * the runtime kind into the template argument, then sets the token on GitHub Copilot alone. Amazon
 * Bedrock has no row, so asking for its URL, help text or provider ends in a panic. The two order
 * arrays are separate from the switches, so a new kind has to be entered in each of them.
 */
#include "app/app_state/provider_table.h"

#include <array>
#include <cstdlib>
#include <string>

#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::app::app_state {

namespace {

using ai::provider::Provider;

// Holds the same fourteen kinds as kDisplayOrder in another sequence: LM Studio and Ollama come
// last here, but Ollama is ninth and LM Studio tenth on display. The size is written out, so a
// fifteenth entry without a larger size fails to compile, while a missing entry would compile and
// leave a zero-valued kind at the end.
constexpr std::array<ProviderKind, 14> kCreationOrder {
    ProviderKind::OpenAI,   ProviderKind::HuggingFace,   ProviderKind::Stability, ProviderKind::OpenRouter,
    ProviderKind::Anthropic, ProviderKind::GoogleAI,     ProviderKind::XAI,       ProviderKind::Vercel,
    ProviderKind::GithubCopilot, ProviderKind::DeepSeek, ProviderKind::KlingAI,   ProviderKind::Replicate,
    ProviderKind::LMStudio, ProviderKind::Ollama,
};

constexpr std::array<ProviderKind, 14> kDisplayOrder {
    ProviderKind::OpenAI,   ProviderKind::HuggingFace, ProviderKind::Stability,     ProviderKind::Anthropic,
    ProviderKind::GoogleAI, ProviderKind::XAI,         ProviderKind::Vercel,        ProviderKind::OpenRouter,
    ProviderKind::Ollama,   ProviderKind::LMStudio,    ProviderKind::GithubCopilot, ProviderKind::DeepSeek,
    ProviderKind::KlingAI,  ProviderKind::Replicate,
};

// The views point at string literals, which last as long as the program, so a row can be returned
// and copied freely. Rows are filled by position, so reordering these members would silently swap
// texts.
struct Row {
  std::string_view name;
  std::string_view api_url;
  // The first line of the help text, then the key link (title, page) when it has one.
  std::string_view first_line;
  // Empty for GitHub Copilot, LM Studio and Ollama. provider_instructions tests this title alone
  // to decide on the link, so title and page are filled or left empty together.
  std::string_view link_title;
  std::string_view link_url;
};

// NOTE: the hosts are deployment configuration; schemes, ports and paths
// are fixed by what each provider's requests append.
Row row(ProviderKind kind) {
  // Without a default label, a compiler that warns about unhandled enumerators can point at a kind
  // added without a row.
  switch (kind) {
    case ProviderKind::OpenAI:
      return {"OpenAI", "https://api.openai.com", "Enter your OpenAI API key to use ChatGPT models.",
              "How to get OpenAI API key", "https://platform.openai.com/api-keys"};
    case ProviderKind::HuggingFace:
      return {"Hugging Face", "https://router.huggingface.co", "Enter your Hugging Face API key to use its models.",
              "How to get Hugging Face API key", "https://huggingface.co/settings/tokens"};
    case ProviderKind::Stability:
      return {"Stability", "https://api.stability.ai/v2beta/stable-image",
              "Enter your Stability API key to use Stable Diffusion models.", "How to get Stability API key",
              "https://platform.stability.ai/account/keys"};
    case ProviderKind::OpenRouter:
      return {"OpenRouter", "https://openrouter.ai", "Enter your OpenRouter API key to use its models.",
              "How to get OpenRouter API key", "https://openrouter.ai/settings/keys"};
    case ProviderKind::Anthropic:
      return {"Anthropic", "https://api.anthropic.com", "Enter your Anthropic API key to use Claude models.",
              "How to get Anthropic API key", "https://console.anthropic.com/settings/keys"};
    case ProviderKind::GoogleAI:
      return {"GoogleAI", "https://generativelanguage.googleapis.com/v1beta",
              "Enter your GoogleAI API key to use Gemini models.", "How to get GoogleAI API key",
              "https://aistudio.google.com/app/apikey"};
    case ProviderKind::XAI:
      return {"xAI", "https://api.x.ai", "Enter your xAI API key to use its models.", "How to get xAI API key",
              "https://console.x.ai/"};
    case ProviderKind::Vercel:
      return {"Vercel", "https://api.v0.dev", "Enter your Vercel API key to use its models.",
              "How to get Vercel API key", "https://vercel.com/account/settings/tokens"};
    // The help text already carries its own line break and there is no link, so it is shown as
    // these two lines.
    case ProviderKind::GithubCopilot:
      return {"GitHub Copilot", "https://api.githubcopilot.com",
              "Uses your GitHub Copilot token for AI models.\nRequires a valid GITHUB_TOKEN environment variable.", "",
              ""};
    case ProviderKind::DeepSeek:
      return {"DeepSeek", "https://api.deepseek.com", "Enter your DeepSeek API key to use its models.",
              "How to get DeepSeek API key", "https://platform.deepseek.com/api_keys"};
    // One entry has to carry two keys, hence the colon format in the text. The adjacent literals
    // join into a single line.
    case ProviderKind::KlingAI:
      return {"Kling AI", "https://api-singapore.klingai.com",
              "Enter your Kling AI access key and secret key to use Kling video generation models. Separate them "
              "with a colon: `access_key:secret_key`",
              "How to get Kling AI API keys", "https://app.klingai.com/dev/my-account/api-keys"};
    case ProviderKind::Replicate:
      return {"Replicate", "https://api.replicate.com/v1", "Enter your Replicate API token to use its models.",
              "How to get Replicate API token", "https://replicate.com/account/api-tokens"};
    // The two local servers use plain http on a fixed port, and their text asks for a URL instead
    // of a key.
    case ProviderKind::LMStudio:
      return {"LM Studio", "http://localhost:1234", "Set the URL for your custom LM Studio server.", "", ""};
    case ProviderKind::Ollama:
      return {"Ollama", "http://localhost:11434", "Set the URL for your custom Ollama server.", "", ""};
    case ProviderKind::AmazonBedrock: break;
  }
  xstd::panic("Amazon Bedrock is not in the provider table");
}

// The kind is a template argument because Provider::Record is a different type for each one; a
// runtime value could not select it.
template <ProviderKind K>
Provider make_record(const Row& r, std::shared_ptr<http_client::HttpClient> client) {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(ai::provider::provider_kind_id(K)));
  record.name = xstd::SharedString(std::string(r.name));
  // Looks the row up again by kind, so the help text does not come from r; only the name and URL
  // do.
  record.instructions = provider_instructions(K);
  record.api_url = xstd::SharedString(std::string(r.api_url));
  // Must follow the line above, as it copies the URL just set; both fields start out equal.
  record.default_api_url = record.api_url;
  record.http_client = std::move(client);
  // Records differ in shape: where models cannot take a ModelEntry, this branch is dropped at
  // compile time and the built-in list is not requested.
  if constexpr (requires { record.models.push_back(std::declval<ai::provider::ModelEntry>()); }) {
    record.models = ai::provider::built_in_models(K);
  }
  return Provider::make<K>(std::move(record));
}

}  // namespace

// The spans view arrays with static storage, so callers may keep them for the life of the program.
std::span<const ProviderKind> provider_creation_order() { return kCreationOrder; }
std::span<const ProviderKind> provider_display_order() { return kDisplayOrder; }

xstd::SharedString default_api_url(ProviderKind kind) { return xstd::SharedString(std::string(row(kind).api_url)); }

xstd::SharedString provider_instructions(ProviderKind kind) {
  Row r = row(kind);
  std::string text(r.first_line);
  // The link becomes a second line in markdown form with a full stop after it. OpenAI therefore
  // gets two lines, Ollama just its first.
  if (!r.link_title.empty()) text += "\n[" + std::string(r.link_title) + "](" + std::string(r.link_url) + ").";
  return xstd::SharedString(std::move(text));
}

Provider make_table_provider(ProviderKind kind, std::shared_ptr<http_client::HttpClient> client,
                             const std::optional<xstd::SharedString>& github_token) {
  // Amazon Bedrock panics here already, before the switch is reached.
  Row r = row(kind);
  switch (kind) {
    case ProviderKind::OpenAI: return make_record<ProviderKind::OpenAI>(r, std::move(client));
    case ProviderKind::HuggingFace: return make_record<ProviderKind::HuggingFace>(r, std::move(client));
    case ProviderKind::Stability: return make_record<ProviderKind::Stability>(r, std::move(client));
    case ProviderKind::OpenRouter: return make_record<ProviderKind::OpenRouter>(r, std::move(client));
    case ProviderKind::Anthropic: return make_record<ProviderKind::Anthropic>(r, std::move(client));
    case ProviderKind::GoogleAI: return make_record<ProviderKind::GoogleAI>(r, std::move(client));
    case ProviderKind::XAI: return make_record<ProviderKind::XAI>(r, std::move(client));
    case ProviderKind::LMStudio: return make_record<ProviderKind::LMStudio>(r, std::move(client));
    case ProviderKind::Vercel: return make_record<ProviderKind::Vercel>(r, std::move(client));
    case ProviderKind::GithubCopilot: {
      Provider p = make_record<ProviderKind::GithubCopilot>(r, std::move(client));
      // Assigned even when there is no token, which leaves the provider without a key.
      p.record().api_key = github_token;
      return p;
    }
    case ProviderKind::Ollama: return make_record<ProviderKind::Ollama>(r, std::move(client));
    case ProviderKind::KlingAI: return make_record<ProviderKind::KlingAI>(r, std::move(client));
    case ProviderKind::DeepSeek: return make_record<ProviderKind::DeepSeek>(r, std::move(client));
    case ProviderKind::Replicate: return make_record<ProviderKind::Replicate>(r, std::move(client));
    case ProviderKind::AmazonBedrock: break;
  }
  xstd::panic("Amazon Bedrock is not in the provider table");
}

std::optional<xstd::SharedString> github_token_from_environment() {
  const char* value = std::getenv("GITHUB_TOKEN");
  if (!value) return std::nullopt;
  // Copied at once, since later changes to the environment may invalidate the pointer. An empty
  // variable passes the check below and returns an empty string, not none.
  std::string text(value);
  if (!xstd::string_utf::is_valid_utf8(text)) return std::nullopt;
  return xstd::SharedString(std::move(text));
}

}  // namespace quorvel_ai_chat::app::app_state
