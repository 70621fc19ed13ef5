/*
 * Checks the icon table, the mappings onto it and the svg wrappers. The table is tested in two
 * ways: a loop holds each path against the kebab case of its name and against the bundled assets,
 * and a list of fixed cases ties enum values to rows. The remaining tests cover the word rule by
 * itself, the numbering shared with the provider layer, and the path an element ends up with.
 */
#include "ai-icons/ai_icon.h"
#include "ai-icons/ai_icon_svg.h"

#include <gtest/gtest.h>

#include <string>

#include "ai/provider/provider.h"
#include "bundled-icons/bundled_icons.h"

namespace {

using ai_icons::AiIcon;

// Proves that each row agrees with itself and with the bundle, not that it stands in the right
// place: two swapped rows would still pass here and are left to the fixed cases below.
TEST(AiIcon, EveryPathIsTheKebabCaseOfItsNameAndIsBundled) {
  for (std::size_t i = 0; i < ai_icons::kAiIconCount; ++i) {
    auto icon = static_cast<AiIcon>(i);
    std::string expected = "ai-icons/" + ai_icons::kebab_case(ai_icons::ai_icon_name(icon)) + ".svg";
    EXPECT_EQ(ai_icons::ai_icon_asset_path(icon), expected) << i;
    auto bytes = bundled_icons::find(ai_icons::ai_icon_asset_path(icon));
    // Has to be an ASSERT, because the next statement dereferences the result; a missing asset
    // ends the test at that icon.
    ASSERT_TRUE(bytes) << expected;
    // Looking for the opening tag anywhere in the bytes lets an asset begin with an XML
    // declaration or a comment.
    EXPECT_NE(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()).find("<svg"),
              std::string_view::npos)
        << expected;
  }
}

// Pins sample rows from the start, the middle and the end of the table, so that a row inserted or
// removed between them shows up as a shifted name.
TEST(AiIcon, FixedIndicesNamesAndPaths) {
  struct Case {
    AiIcon icon;
    // Written out as a number next to the enumerator, so that renumbering the enum fails even if
    // the table is reordered along with it.
    int index;
    std::string_view name;
    std::string_view path;
  };
  const Case cases[] = {
      {AiIcon::Ai, 0, "Ai", "ai-icons/ai.svg"},
      {AiIcon::OpenAi, 3, "open-ai", "ai-icons/open-ai.svg"},
      {AiIcon::HuggingFace, 6, "HuggingFace", "ai-icons/hugging-face.svg"},
      {AiIcon::V0, 15, "V0", "ai-icons/v0.svg"},
      {AiIcon::OpenRouter, 16, "OpenRouter", "ai-icons/open-router.svg"},
      {AiIcon::Arrow, 18, "Arrow", "ai-icons/arrow.svg"},
      {AiIcon::ReasoningNone, 24, "ReasoningNone", "ai-icons/reasoning-none.svg"},
      {AiIcon::ReasoningEffortThree, 27, "ReasoningEffortThree", "ai-icons/reasoning-effort-three.svg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.icon), c.index);
    EXPECT_EQ(ai_icons::ai_icon_name(c.icon), c.name);
    EXPECT_EQ(ai_icons::ai_icon_asset_path(c.icon), c.path);
  }
}

// The cases cover a hyphen after a lower-case letter and after a digit, none at the start or
// within a run of capitals, names already in kebab case, and empty input.
TEST(AiIcon, KebabCaseStartsWordsOnlyAfterLowerCaseOrDigits) {
  EXPECT_EQ(ai_icons::kebab_case("HuggingFace"), "hugging-face");
  EXPECT_EQ(ai_icons::kebab_case("V0"), "v0");
  EXPECT_EQ(ai_icons::kebab_case("open-ai"), "open-ai");
  EXPECT_EQ(ai_icons::kebab_case("ABc"), "abc");
  EXPECT_EQ(ai_icons::kebab_case("v2Model"), "v2-model");
  EXPECT_EQ(ai_icons::kebab_case(""), "");
}

// Guards the plain cast in provider_ai_icon: if either enum is renumbered alone, a provider lands
// on another icon. Vercel is the pair whose names differ, as its mark is V0.
TEST(AiIcon, ProvidersGetTheirMarks) {
  using ai::provider::ProviderKind;
  struct Case {
    ProviderKind kind;
    AiIcon icon;
  };
  const Case cases[] = {
      {ProviderKind::OpenAI, AiIcon::OpenAi},         {ProviderKind::HuggingFace, AiIcon::HuggingFace},
      {ProviderKind::Stability, AiIcon::Stability},   {ProviderKind::OpenRouter, AiIcon::OpenRouter},
      {ProviderKind::Anthropic, AiIcon::Anthropic},   {ProviderKind::GoogleAI, AiIcon::GoogleAi},
      {ProviderKind::XAI, AiIcon::XAi},               {ProviderKind::LMStudio, AiIcon::LmStudio},
      {ProviderKind::Vercel, AiIcon::V0},             {ProviderKind::GithubCopilot, AiIcon::GithubCopilot},
      {ProviderKind::Ollama, AiIcon::Ollama},         {ProviderKind::AmazonBedrock, AiIcon::AmazonBedrock},
      {ProviderKind::KlingAI, AiIcon::KlingAi},       {ProviderKind::DeepSeek, AiIcon::DeepSeek},
      {ProviderKind::Replicate, AiIcon::Replicate},
  };
  for (const Case& c : cases) {
    auto provider_icon = ai::provider::provider_kind_icon(c.kind);
    EXPECT_EQ(ai_icons::provider_ai_icon(provider_icon), c.icon) << static_cast<int>(c.kind);
    // The provider layer has a path lookup of its own, and both must name the same asset.
    EXPECT_EQ(ai_icons::ai_icon_asset_path(c.icon), ai::provider::provider_icon_asset_path(provider_icon));
  }
}

// Covers all four modalities, since the mapping is an addition that relies on their order.
TEST(AiIcon, ModalityIconsFollowTheModalityByte) {
  EXPECT_EQ(ai_icons::modality_icon(ai_icons::Modality::Text), AiIcon::Text);
  EXPECT_EQ(ai_icons::modality_icon(ai_icons::Modality::Image), AiIcon::Image);
  EXPECT_EQ(ai_icons::modality_icon(ai_icons::Modality::Audio), AiIcon::Audio);
  EXPECT_EQ(ai_icons::modality_icon(ai_icons::Modality::Video), AiIcon::Video);
}

TEST(AiIcon, ElementsAreSvgsOfTheIconsAsset) {
  EXPECT_EQ(ai_icons::ai_icon_svg(AiIcon::Claude).path->view(), "ai-icons/claude.svg");
  auto element = ai_icons::ai_icon_element(AiIcon::Reasoning);
  // The downcast yields null if the element wraps another type, so it is asserted before the path
  // is read, and the path in turn before it is dereferenced.
  auto* svg = element.downcast<loom::components::Svg>();
  ASSERT_TRUE(svg);
  ASSERT_TRUE(svg->path);
  EXPECT_EQ(svg->path->view(), "ai-icons/reasoning.svg");
  EXPECT_FALSE(svg->external_path);
}

}  // namespace
