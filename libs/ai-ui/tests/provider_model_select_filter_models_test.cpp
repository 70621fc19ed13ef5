// The picker's search and kind toggles as tables over one model list:
// smart case, matches that take letters from the provider's name and the
// model's, equal scores in list order, and the toggles against text,
// image, video, audio-only and placeholder models.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai-ui/components/provider_model_select/provider_model_select_filter_models.h"
#include "model_fixtures.h"

namespace {

using namespace ai_ui_fixtures;
namespace pms = ai_ui::components::provider_model_select;

// Makes every row of the list below state its outputs, an empty list included. The model stays
// enabled and its stored score is 0.
ProviderModel model(Provider p, const char* id, const char* name, std::vector<Modality> outputs) {
  return ai_ui_fixtures::language(std::move(p), id, name, std::move(outputs));
}

// The list as the application state would offer it.
std::vector<ProviderModel> offered() {
  auto open_ai = provider<ProviderKind::OpenAI>("open-ai", "OpenAI");
  auto anthropic = provider<ProviderKind::Anthropic>("anthropic", "Anthropic");
  auto ollama = provider<ProviderKind::Ollama>("ollama", "Ollama");
  using M = Modality;
  // The tests below address entries by these numbers and expect ties in this order, so a new model
  // belongs at the end, and the expected lists must follow.
  return {
      model(open_ai, "gpt-4o", "GPT-4o", {M::Text}),                         // 0
      model(open_ai, "dall-e-3", "DALL-E 3", {M::Image}),                    // 1
      model(anthropic, "claude-sonnet-4", "Claude Sonnet 4", {M::Text}),     // 2
      model(anthropic, "claude-haiku", "Claude Haiku 3.5", {M::Text}),       // 3
      model(ollama, "llama3", "llama3", {M::Text}),                          // 4
      model(open_ai, "tts-1", "TTS", {M::Audio}),                            // 5
      model(open_ai, "sora", "Sora", {M::Video}),                            // 6
      model(anthropic, "placeholder", "Provide your key", {}),               // 7
      model(ollama, "claude-local", "claude-local", {M::Text}),              // 8
      model(open_ai, "gpt-image", "GPT Image", {M::Text, M::Image}),         // 9
      model(ollama, "qwen-a", "qwen-a", {M::Text}),                          // 10
      model(ollama, "qwen-b", "qwen-b", {M::Text}),                          // 11
  };
}

// The pointers lead into the given list, so it must outlive them and must not be resized while
// they are in use. The tests therefore hold the list in a local variable.
std::vector<const ProviderModel*> refs(const std::vector<ProviderModel>& list) {
  std::vector<const ProviderModel*> out;
  for (const auto& m : list) out.push_back(&m);
  return out;
}

// The ids are copied into strings, so the result outlives the list; all_ids passes a temporary and
// depends on that.
std::vector<std::string> ids(const std::vector<ProviderModel>& list) {
  std::vector<std::string> out;
  for (const auto& m : list) out.emplace_back(m.model_id().view());
  return out;
}

std::vector<std::string> all_ids() { return ids(offered()); }

// The query is optional so that an absent one and an empty one are separate cases.
struct SearchCase {
  const char* what;
  std::optional<std::string> query;
  std::vector<std::string> expected;  // in order
};

TEST(ModelSearch, MatchesAndOrder) {
  const SearchCase cases[] = {
      {"no query keeps the list", std::nullopt, all_ids()},
      {"an empty query keeps the list", "", all_ids()},
      {"nothing matches", "zzz", {}},
      {"lower case finds every case; a letter of another case costs, so the exact one leads", "claude",
       {"claude-local", "claude-sonnet-4", "claude-haiku"}},
      {"an upper-case letter makes case count", "Claude", {"claude-sonnet-4", "claude-haiku"}},
      {"all upper case finds what is written so", "CLAUDE", {}},
      {"a provider's name lists all its models", "anthropic", {"claude-sonnet-4", "claude-haiku", "placeholder"}},
      {"letters from the provider and then the model", "ollm3", {"llama3"}},
      {"equal scores keep the list's order", "qwen", {"qwen-a", "qwen-b"}},
      {"a consecutive run at a word start ranks first", "image", {"gpt-image"}},
  };
  const auto list = offered();
  for (const auto& c : cases) {
    // An absent query stays nullopt and an empty one becomes an empty string, so the first two
    // cases enter the filter differently yet expect the same list.
    std::optional<xstd::SharedString> q;
    if (c.query) q = xstd::SharedString(*c.query);
    EXPECT_EQ(ids(pms::provider_model_select_filter_models(q, refs(list))), c.expected) << c.what;
  }
}

TEST(ModelSearch, TheBetterMatchComesFirstAndCopiesCarryTheirScores) {
  // "ha" can also take its h from "Anthropic" and its a from "Claude", so Claude Sonnet 4 competes
  // with the unbroken "Ha" of Claude Haiku 3.5.
  const auto list = offered();
  auto found = pms::provider_model_select_filter_models(xstd::SharedString("ha"), refs(list));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().model_id(), xstd::SharedString("claude-haiku")) << "the run \"Ha\" at a word start";
  // Checking each neighbouring pair proves the order of the whole result. Equal scores are
  // allowed.
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_GE(found[i - 1].score, found[i].score);
  EXPECT_GT(found.front().score, 0);
  // The stored scores are still 0 while the first copy's is above 0, so the score was written to
  // the copy alone.
  for (const auto& m : list) EXPECT_EQ(m.score, 0) << "the candidates are not changed";
}

TEST(ModelSearch, EqualScoresFollowTheGivenOrderWhateverItIs) {
  auto list = offered();
  // The two qwen entries come in reverse, and llama3 drops out because neither its name nor
  // "Ollama" has a q.
  std::vector<const ProviderModel*> reversed {&list[11], &list[10], &list[4]};
  EXPECT_EQ(ids(pms::provider_model_select_filter_models(xstd::SharedString("qwen"), reversed)),
            (std::vector<std::string> {"qwen-b", "qwen-a"}));
  // Stored scores order the list without a query, ties in the given order.
  list[6].score = 5;
  // Entries 1 and 6 tie at 5 above the 0 of the others. The given order puts dall-e-3 before sora,
  // though sora's score was set first.
  list[1].score = 5;
  auto kept = pms::provider_model_select_filter_models(std::nullopt, refs(list));
  EXPECT_EQ(ids(kept)[0], "dall-e-3");
  EXPECT_EQ(ids(kept)[1], "sora");
  EXPECT_EQ(kept[0].score, 5);
}

// The filter's values stand in the order text, image, video: {false, true, false} switches on
// images alone, and {} leaves all three off.
struct KindCase {
  const char* what;
  pms::ModelKindFilter filter;
  std::vector<std::string> expected;
};

TEST(ModelKindFilter, TogglesKeepModelsWithAnOutputOfTheirKind) {
  const KindCase cases[] = {
      {"no toggle: everything, audio-only and placeholder too", {}, all_ids()},
      {"image alone", {false, true, false}, {"dall-e-3", "gpt-image"}},
      {"text adds the text outputs",
       {true, true, false},
       {"gpt-4o", "dall-e-3", "claude-sonnet-4", "claude-haiku", "llama3", "claude-local", "gpt-image", "qwen-a", "qwen-b"}},
      {"video alone", {false, false, true}, {"sora"}},
      {"all three: audio-only and the placeholder are gone",
       {true, true, true},
       {"gpt-4o", "dall-e-3", "claude-sonnet-4", "claude-haiku", "llama3", "sora", "claude-local", "gpt-image", "qwen-a",
        "qwen-b"}},
  };
  const auto list = offered();
  // The predicate runs over the list in its own order, so the expected ids follow that order. With
  // text and image both on, gpt-image matches twice over but is listed once, since the predicate
  // answers once per model.
  for (const auto& c : cases) {
    std::vector<std::string> kept;
    for (const auto& m : list)
      if (pms::model_kind_filter_matches(c.filter, m)) kept.emplace_back(m.model_id().view());
    EXPECT_EQ(kept, c.expected) << c.what;
  }
}

}  // namespace
