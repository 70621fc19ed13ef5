/*
 * Checks how a provider value behaves without contacting a server: its kind tables, the model list
 * it offers, its key rules, its setters, its copies and its debug text. The tests obtain most
 * providers from a run-time factory that forwards to a compile-time one, which fills a record with
 * fixed values and hands it to Provider::make. A table of expected rows drives the registry
 * checks, and its order has to match the numeric order of the kinds. The model tests then change
 * the key or the fetched list and look at what models() returns, which is either a real list,
 * possibly empty, or one placeholder entry.
 */
#include "ai/provider/provider.h"

#include <gtest/gtest.h>

#include "test_printers.h"

#include <thread>
#include <vector>

#include "ai/provider/provider_model.h"

namespace {

using namespace ai::provider;
using M = Modality;

// The id comes from the kind's own table, so provider.id() can be compared with provider_kind_id.
// The other texts are the same for each kind, and later tests rely on them: the name "Name" turns
// up in the missing-key message and in the Vercel debug text.
template <ProviderKind K>
Provider make_provider(std::optional<xstd::SharedString> key = std::nullopt) {
  Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(provider_kind_id(K)));
  record.name = "Name";
  record.instructions = "Enter your key.";
  record.api_url = "http://127.0.0.1:1";
  record.api_key = std::move(key);
  // The requires test depends on K, so a record whose models member has no push_back skips this
  // branch instead of failing to compile. Such a record keeps its default list, which is how the
  // Ollama and LM Studio tests start out without a fetched list.
  if constexpr (requires { record.models.push_back(std::declval<ModelEntry>()); }) {
    record.models = built_in_models(K);
  }
  return Provider::make<K>(std::move(record));
}

// Builds a provider of any kind at run time.
Provider make_any(ProviderKind kind, std::optional<xstd::SharedString> key = std::nullopt) {
  // Provider::Record needs its kind as a template argument, so a run-time value has to be mapped
  // case by case. A new kind needs a case here as well as a row in kRows.
  switch (kind) {
    case ProviderKind::OpenAI: return make_provider<ProviderKind::OpenAI>(key);
    case ProviderKind::HuggingFace: return make_provider<ProviderKind::HuggingFace>(key);
    case ProviderKind::Stability: return make_provider<ProviderKind::Stability>(key);
    case ProviderKind::OpenRouter: return make_provider<ProviderKind::OpenRouter>(key);
    case ProviderKind::Anthropic: return make_provider<ProviderKind::Anthropic>(key);
    case ProviderKind::GoogleAI: return make_provider<ProviderKind::GoogleAI>(key);
    case ProviderKind::XAI: return make_provider<ProviderKind::XAI>(key);
    case ProviderKind::LMStudio: return make_provider<ProviderKind::LMStudio>(key);
    case ProviderKind::Vercel: return make_provider<ProviderKind::Vercel>(key);
    case ProviderKind::GithubCopilot: return make_provider<ProviderKind::GithubCopilot>(key);
    case ProviderKind::Ollama: return make_provider<ProviderKind::Ollama>(key);
    case ProviderKind::AmazonBedrock: return make_provider<ProviderKind::AmazonBedrock>(key);
    case ProviderKind::KlingAI: return make_provider<ProviderKind::KlingAI>(key);
    case ProviderKind::DeepSeek: return make_provider<ProviderKind::DeepSeek>(key);
    case ProviderKind::Replicate: return make_provider<ProviderKind::Replicate>(key);
  }
  // Reached only when no case matches. A kind without a case would come back as OpenAI, which the
  // provider.kind() check in the registry test reports once the kind has its row.
  return make_provider<ProviderKind::OpenAI>(key);
}

// One row of expected values for a kind. The pointers refer to string literals, so the rows can be
// copied freely and own nothing.
struct KindRow {
  ProviderKind kind;
  const char* variant;
  // Not derivable from the variant name: Vercel expects XAIProvider, because it is stored in the
  // same record type name as XAI.
  const char* record;
  const char* id;
  // The placeholder entry carries this as its model name and the hint below as its description,
  // while its model id is the provider id.
  const char* title;
  const char* hint;
  // Kept apart from the id because the two can differ: Vercel has the id "vercel" but the icon
  // name "V0", and Hugging Face has "hugging-face" but "HuggingFace".
  const char* icon_name;
  const char* icon_asset;
};

// Row i must describe the kind whose enum value is i, so OpenAI is row 0 and Replicate is row 14.
// Moving a row, or inserting one in the middle, breaks the index checks for the rows after it.
const std::vector<KindRow> kRows = {
    {ProviderKind::OpenAI, "OpenAI", "OpenAIProvider", "open-ai", "OpenAI Models",
     "Provide your OpenAI API key in settings to retrieve models.", "open-ai", "ai-icons/open-ai.svg"},
    {ProviderKind::HuggingFace, "HuggingFace", "HuggingFaceProvider", "hugging-face", "Hugging Face Models",
     "Provide your Hugging Face API key in settings to retrieve models.", "HuggingFace", "ai-icons/hugging-face.svg"},
    {ProviderKind::Stability, "Stability", "StabilityProvider", "stability", "Stability Models",
     "Provide your Stability API key in settings to retrieve models.", "Stability", "ai-icons/stability.svg"},
    {ProviderKind::OpenRouter, "OpenRouter", "OpenRouterProvider", "open-router", "Open Router Models",
     "Provide your OpenRouter API key in settings to retrieve models.", "OpenRouter", "ai-icons/open-router.svg"},
    {ProviderKind::Anthropic, "Anthropic", "AnthropicProvider", "anthropic", "Anthropic Models",
     "Provide your Anthropic API key in settings to retrieve models.", "Anthropic", "ai-icons/anthropic.svg"},
    {ProviderKind::GoogleAI, "GoogleAI", "GoogleAIProvider", "google-ai", "GoogleAI Models",
     "Provide your GoogleAI API key in settings to retrieve models.", "google-ai", "ai-icons/google-ai.svg"},
    {ProviderKind::XAI, "XAI", "XAIProvider", "x-ai", "xAI Models",
     "Provide your xAI API key in settings to retrieve models.", "x-ai", "ai-icons/x-ai.svg"},
    {ProviderKind::LMStudio, "LMStudio", "LMStudioProvider", "lm-studio", "LM Studio Models",
     "Run your local LM Studio to retrieve models.", "lm-studio", "ai-icons/lm-studio.svg"},
    {ProviderKind::Vercel, "Vercel", "XAIProvider", "vercel", "Vercel Models",
     "Provide your Vercel API key in settings to retrieve models.", "V0", "ai-icons/v0.svg"},
    {ProviderKind::GithubCopilot, "GithubCopilot", "GithubCopilotProvider", "github-copilot", "GitHub Copilot Models",
     "Set GITHUB_TOKEN environment variable to retrieve models.", "github-copilot", "ai-icons/github-copilot.svg"},
    {ProviderKind::Ollama, "Ollama", "OllamaProvider", "ollama", "Ollama Models",
     "Run your local Ollama to retrieve models.", "Ollama", "ai-icons/ollama.svg"},
    {ProviderKind::AmazonBedrock, "AmazonBedrock", "AmazonBedrockProvider", "amazon-bedrock", "Amazon Bedrock Models",
     "Provide your Amazon Bedrock API key in settings to retrieve models.", "amazon-bedrock",
     "ai-icons/amazon-bedrock.svg"},
    {ProviderKind::KlingAI, "KlingAI", "KlingAIProvider", "kling-ai", "Kling AI Models",
     "Provide your Kling AI API keys in settings to retrieve models.", "kling-ai", "ai-icons/kling-ai.svg"},
    {ProviderKind::DeepSeek, "DeepSeek", "DeepSeekProvider", "deep-seek", "DeepSeek Models",
     "Provide your DeepSeek API key in settings to retrieve models.", "deep-seek", "ai-icons/deep-seek.svg"},
    {ProviderKind::Replicate, "Replicate", "ReplicateProvider", "replicate", "Replicate Models",
     "Provide your Replicate API token in settings to retrieve models.", "Replicate", "ai-icons/replicate.svg"},
};

TEST(ProviderRegistry, FifteenVariantsInOrderWithTheirTables) {
  // An assertion rather than an expectation, because the loop uses the same index for both lists
  // and would read past the end of the shorter one.
  ASSERT_EQ(all_provider_kinds().size(), kRows.size());
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const auto& row = kRows[i];
    SCOPED_TRACE(row.variant);
    EXPECT_EQ(static_cast<std::size_t>(row.kind), i);
    EXPECT_EQ(all_provider_kinds()[i], row.kind);
    EXPECT_EQ(provider_kind_name(row.kind), row.variant);
    EXPECT_EQ(provider_record_name(row.kind), row.record);
    EXPECT_EQ(provider_kind_id(row.kind), row.id);
    // Together with the line above this proves the round trip: kind to id, then id back to the
    // same kind. The lookup returns an optional, so an empty result also fails the comparison.
    EXPECT_EQ(provider_kind_from_id(row.id), row.kind);

    Provider provider = make_any(row.kind);
    EXPECT_EQ(provider.kind(), row.kind);
    EXPECT_EQ(provider.id(), row.id);
    EXPECT_EQ(provider_icon_name(provider.icon()), row.icon_name);
    EXPECT_EQ(provider_icon_asset_path(provider.icon()), row.icon_asset);

    const ModelEntry& placeholder = placeholder_entry(row.kind);
    const LanguageModel* model = placeholder.language();
    // Stops the test before the null pointer would be dereferenced. The placeholder has to be a
    // language model for the field checks that follow.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->id, row.id);
    EXPECT_EQ(model->name, row.title);
    ASSERT_TRUE(model->description.has_value());
    EXPECT_EQ(*model->description, row.hint);
    // A placeholder claims no abilities: no modalities, zero token limits and no flag set,
    // including is_enabled.
    EXPECT_TRUE(model->input_modalities.empty());
    EXPECT_TRUE(model->output_modalities.empty());
    EXPECT_EQ(model->max_token_count, 0u);
    EXPECT_EQ(model->max_output_token_count, 0u);
    // The flags are joined with "or", so a single true one fails the check, but the failure does
    // not tell which one it was.
    EXPECT_FALSE(model->is_reasoning_supported || model->is_web_search_supported || model->is_top_k_supported ||
                 model->is_enabled);
  }
  // The icon values are the indices of the application's AI icon set.
  EXPECT_EQ(static_cast<int>(provider_kind_icon(ProviderKind::OpenAI)), 3);
  EXPECT_EQ(static_cast<int>(provider_kind_icon(ProviderKind::Anthropic)), 1);
  EXPECT_EQ(static_cast<int>(provider_kind_icon(ProviderKind::GithubCopilot)), 17);
}

TEST(ProviderRegistry, IdLookupIsExact) {
  // Each text is close to a real id but differs in case, in a blank at either end or in length;
  // "OpenAI" is a variant name, not an id. The lookup must neither trim, fold case nor match
  // prefixes.
  for (const char* id : {"OpenAI", "open-ai ", " open-ai", "Open-AI", "open", "", "claude"}) {
    EXPECT_EQ(provider_kind_from_id(id), std::nullopt) << id;
  }
}

TEST(ProviderRegistry, PlaceholdersAreBuiltOnceAcrossThreads) {
  // Sized before the threads start, so the vector never reallocates and each thread writes its own
  // element. That is why no lock is needed.
  std::vector<const ModelEntry*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop changes it while threads run; the vector is
    // captured by reference so that the results land in it.
    threads.emplace_back([&seen, i] { seen[i] = &placeholder_entry(ProviderKind::Ollama); });
  }
  // Joining has to come before the reads below, since it makes the threads' writes visible here.
  // Destroying a thread that is still joinable would also end the program.
  for (auto& thread : threads) thread.join();
  for (const auto* entry : seen) EXPECT_EQ(entry, &placeholder_entry(ProviderKind::Ollama));
  // Compares addresses, not contents: a provider hands out the shared placeholder itself and not a
  // copy of it.
  EXPECT_EQ(&make_any(ProviderKind::Ollama).placeholder(), &placeholder_entry(ProviderKind::Ollama));
}

TEST(ProviderModels, KeyRulesDecideBetweenListAndPlaceholder) {
  struct Case {
    ProviderKind kind;
    // No key and an empty key are separate inputs, and both must leave a hosted provider unusable.
    // A key counts once it holds something besides blanks, so " sk-key " is enough.
    std::optional<xstd::SharedString> key;
    bool usable;
  };
  const std::vector<Case> cases = {
      {ProviderKind::OpenAI, std::nullopt, false},
      {ProviderKind::OpenAI, xstd::SharedString(""), false},
      {ProviderKind::OpenAI, xstd::SharedString("   \t\n"), false},
      {ProviderKind::OpenAI, xstd::SharedString("\xC2\xA0\xE3\x80\x80"), false},  // no-break and ideographic spaces
      {ProviderKind::OpenAI, xstd::SharedString(" sk-key "), true},
      {ProviderKind::Anthropic, xstd::SharedString("k"), true},
      {ProviderKind::AmazonBedrock, xstd::SharedString("k"), true},
      {ProviderKind::AmazonBedrock, std::nullopt, false},
      {ProviderKind::Replicate, xstd::SharedString(" "), false},
      // The local servers need no key; without a fetched list they stay unusable.
      {ProviderKind::LMStudio, xstd::SharedString("k"), false},
      {ProviderKind::Ollama, xstd::SharedString("k"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(provider_kind_name(c.kind)) + " key=" + (c.key ? c.key->debug() : "none"));
    Provider provider = make_any(c.kind, c.key);
    EXPECT_EQ(provider.is_usable(), c.usable);
    auto models = provider.models();
    if (c.usable) {
      EXPECT_EQ(models, built_in_models(c.kind));
    } else {
      // Guards the index on the next line, and also shows that an unusable provider offers exactly
      // one entry rather than an empty list.
      ASSERT_EQ(models.size(), 1u);
      EXPECT_EQ(models[0], placeholder_entry(c.kind));
    }
    EXPECT_EQ(provider.api_key(), c.key);  // stored as given, blanks and all
  }
}

TEST(ProviderModels, LocalServersCountAPresentEmptyListAsUsable) {
  for (auto kind : {ProviderKind::Ollama, ProviderKind::LMStudio}) {
    SCOPED_TRACE(provider_kind_name(kind));
    Provider provider = make_any(kind);
    auto before = provider.models();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0], placeholder_entry(kind));

    // Passing an empty list still marks the list as fetched. The provider goes from one
    // placeholder to no models at all, and becomes usable without a key.
    provider.set_fetched_models({});
    EXPECT_TRUE(provider.is_usable());
    EXPECT_TRUE(provider.models().empty());
  }
  EXPECT_EQ(*make_any(ProviderKind::Ollama).models()[0].description(), "Run your local Ollama to retrieve models.");
}

TEST(ProviderModels, FetchedListsReplaceOnlyFetchedStores) {
  std::vector<ModelEntry> fetched;
  fetched.push_back(language_model_new("meta/llama", "Llama"));

  Provider anthropic = make_any(ProviderKind::Anthropic, xstd::SharedString("k"));
  // Accepted but without effect on the result, because Anthropic keeps offering its built-in list.
  anthropic.set_fetched_models(fetched);
  EXPECT_EQ(anthropic.models(), built_in_models(ProviderKind::Anthropic));

  Provider router = make_any(ProviderKind::OpenRouter, xstd::SharedString("k"));
  // With a key but nothing fetched, OpenRouter yields an empty list and not the placeholder,
  // unlike the local servers.
  EXPECT_TRUE(router.models().empty());
  router.set_fetched_models(fetched);
  EXPECT_EQ(router.models(), fetched);
  router.set_fetched_models({});
  EXPECT_TRUE(router.models().empty());
  // Without a key the placeholder wins even though a list was just set, so the key rule is applied
  // before the stored list is looked at.
  EXPECT_EQ(make_any(ProviderKind::OpenRouter).set_fetched_models(fetched).models()[0],
            placeholder_entry(ProviderKind::OpenRouter));

  Provider studio = make_any(ProviderKind::LMStudio);
  // Setting the same list twice must leave one entry, which shows that the setter replaces and
  // does not append.
  studio.set_fetched_models(fetched).set_fetched_models(fetched);
  EXPECT_EQ(studio.models(), fetched);
}

TEST(ProviderModels, OllamaEntriesAreStoredAsTextModels) {
  LanguageModel vision = language_model_new("llava", "LLaVA");
  vision.input_modalities = { M::Text, M::Image };
  vision.output_modalities = { M::Text };
  ImageModel image;
  image.id = "sdxl";
  image.input_modalities = { M::Text };
  image.output_modalities = { M::Image };
  VideoModel bare;
  bare.id = "clip";

  Provider ollama = make_any(ProviderKind::Ollama);
  // Three different model types go into one list: one with image input, one with image output and
  // one with no modalities. All are expected back as text in, text out.
  ollama.set_fetched_models({ vision, image, bare });
  auto models = ollama.models();
  ASSERT_EQ(models.size(), 3u);
  for (const auto& entry : models) {
    EXPECT_EQ(entry.input_modalities(), std::vector<M>{M::Text}) << entry.id().view();
    EXPECT_EQ(entry.output_modalities(), std::vector<M>{M::Text}) << entry.id().view();
  }
  EXPECT_TRUE(models[1].is_image_model());  // the kind is kept
  EXPECT_EQ(ai::provider::ollama::server_url(*ollama.get<ProviderKind::Ollama>()), ollama.api_url());
}

TEST(ProviderMessages, MissingKeyMessageNamesTheProvider) {
  EXPECT_EQ(provide_api_key_message("OpenAI"), "Provide your OpenAI API key in settings to continue");
  // One "API key" here, unlike the Kling AI placeholder's "API keys".
  EXPECT_EQ(provide_api_key_message("Kling AI"), "Provide your Kling AI API key in settings to continue");

  Provider provider = make_any(ProviderKind::KlingAI);
  auto missing = provider.require_api_key();
  ASSERT_TRUE(missing.is_error());
  // The name comes from the record, where the factory put "Name", and not from the kind's own
  // title.
  EXPECT_EQ(missing.error().display(), "Provide your Name API key in settings to continue");
  EXPECT_FALSE(missing.error().backtrace().empty());

  provider.set_api_key(xstd::SharedString(" access:secret "));
  auto present = provider.require_api_key();
  ASSERT_TRUE(present.ok());
  EXPECT_EQ(*present, " access:secret ");  // used as stored
}

TEST(ProviderValues, SettersReplaceAndShareText) {
  Provider provider = make_any(ProviderKind::Ollama);
  provider.set_api_url(xstd::SharedString(std::string("http://127.0.0.1:11435")));
  EXPECT_EQ(provider.api_url(), "http://127.0.0.1:11435");

  xstd::ArcStr text = xstd::ArcStr::from_string("sk-shared-key");
  xstd::SharedString key(text);
  // Counted after key was built, so the baseline already includes text and key. The provider must
  // add exactly one owner, which shows that the characters are shared, and must give it up when
  // the key is replaced.
  auto before = text.strong_count();
  provider.set_api_key(key);
  EXPECT_EQ(text.strong_count(), before + 1);
  provider.set_api_key(xstd::SharedString("other"));
  EXPECT_EQ(text.strong_count(), before);
  EXPECT_EQ(*provider.api_key(), "other");
}

TEST(ProviderValues, CopiesShareTheClientHandleAndCopyTheLists) {
  std::shared_ptr<http_client::HttpClient> client = std::make_shared<http_client::NoopHttpClient>();
  Provider::Record<ProviderKind::OpenRouter> record;
  record.id = "open-router";
  record.http_client = client;
  Provider original = Provider::make<ProviderKind::OpenRouter>(std::move(record));
  // Taken after the record was moved into the provider, so the next line measures the copy alone.
  auto uses = client.use_count();
  Provider copy = original;
  EXPECT_EQ(client.use_count(), uses + 1);
  EXPECT_EQ(copy.http_client(), original.http_client());

  copy.set_fetched_models({ language_model_new("x", "X") });
  // The list set on the copy must not show up in the original, although both hold the same client.
  EXPECT_TRUE(original.get<ProviderKind::OpenRouter>()->models.empty());
  // Asking for a record of another kind gives null, so callers have to check the pointer unless
  // they know the kind.
  EXPECT_EQ(original.get<ProviderKind::Anthropic>(), nullptr);
}

TEST(ProviderDebug, NeverPrintsTheKeyInFull) {
  open_ai::OpenAIProvider record;
  record.id = "open-ai";
  record.name = "OpenAI";
  record.instructions = "Enter your key.";
  record.api_url = "https://api.example.test";
  record.api_key = xstd::SharedString("sk-proj-1234567890");
  // Filled on purpose: the expected text has no models field, so the list must stay out of the
  // debug form.
  record.models = built_in_models(ProviderKind::OpenAI);
  Provider provider = Provider::make<ProviderKind::OpenAI>(std::move(record));
  EXPECT_EQ(provider.debug(),
            "OpenAI(OpenAIProvider { id: \"open-ai\", name: \"OpenAI\", instructions: \"Enter your key.\", "
            "api_url: \"https://api.example.test\", api_key: \"sk-pr...\" })");

  Provider vercel = make_any(ProviderKind::Vercel);
  // The outer name is the variant and the inner one the record type, hence Vercel around
  // XAIProvider. A missing key prints as the quoted text "None".
  EXPECT_EQ(vercel.debug(),
            "Vercel(XAIProvider { id: \"vercel\", name: \"Name\", instructions: \"Enter your key.\", "
            "api_url: \"http://127.0.0.1:1\", api_key: \"None\" })");

  // A quote in the help text is escaped; a short key shows nothing of itself.
  open_ai::OpenAIProvider quoted;
  quoted.id = "open-ai";
  quoted.name = "OpenAI";
  quoted.instructions = "Say \"hi\"";
  quoted.api_url = "u";
  quoted.api_key = xstd::SharedString("12345");
  EXPECT_EQ(Provider::make<ProviderKind::OpenAI>(std::move(quoted)).debug(),
            "OpenAI(OpenAIProvider { id: \"open-ai\", name: \"OpenAI\", instructions: \"Say \\\"hi\\\"\", "
            "api_url: \"u\", api_key: \"...\" })");

  open_ai::OpenAIProvider lines;
  lines.id = "open-ai";
  lines.name = "OpenAI";
  lines.instructions = "i";
  lines.api_url = "u";
  // The record name is passed in by the caller. This form indents each field by four spaces and
  // ends each with a comma, including the last.
  EXPECT_EQ(provider_record_debug_multiline("OpenAIProvider", lines),
            "OpenAIProvider {\n    id: \"open-ai\",\n    name: \"OpenAI\",\n    instructions: \"i\",\n    api_url: \"u\",\n"
            "    api_key: \"None\",\n}");

  struct KeyCase {
    const char* key;
    const char* shown;
  };
  // The last case has six two-byte characters and shows five of them, ten bytes, so the cut counts
  // characters and never splits one. With "abcdef" the first five letters remain.
  const KeyCase keys[] = {
      {"abcdef", "abcde..."},
      {"abcde", "..."},  // five characters or fewer: nothing of the key
      {"abc", "..."},
      {"", "..."},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9..."},
  };
  for (const auto& c : keys) {
    EXPECT_EQ(api_key_debug_text(c.key), c.shown) << c.key;
  }
}

TEST(ProviderModel, PairsAnEntryWithItsProvider) {
  Provider provider = make_any(ProviderKind::DeepSeek, xstd::SharedString("k"));
  // Index 1 is the second built-in DeepSeek entry, so reordering that list breaks the model id
  // below. The score is not given and must start at 0.
  ProviderModel pm { provider.models()[1], provider };
  EXPECT_EQ(pm.provider_id(), "deep-seek");
  EXPECT_EQ(pm.model_id(), "deepseek-reasoner");
  EXPECT_EQ(pm.score, 0);
}

}  // namespace
