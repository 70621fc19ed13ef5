/*
 * Checks the built-in model tables of the providers against expected rows, and the functions that
 * turn a model's enum value into its id and back. Each catalogue is a function returning a fresh
 * list of ModelEntry values, and built_in_models joins the catalogues of one provider into a
 * single list. Positions matter throughout: the expected rows are found by index, and the enum
 * values tested follow the same order. Adding, removing or moving a model therefore means updating
 * the counts, the indexed rows and the fixed ranges here together.
 */
#include <gtest/gtest.h>

#include "test_printers.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/provider/anthropic/models.h"
#include "ai/provider/catalog.h"
#include "ai/provider/deep_seek/models.h"
#include "ai/provider/github_copilot/models.h"
#include "ai/provider/google_ai/models.h"
#include "ai/provider/hugging_face/models.h"
#include "ai/provider/kling_ai/models.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/provider.h"
#include "ai/provider/replicate/models.h"
#include "ai/provider/stability/models.h"
#include "ai/provider/vercel/models.h"
#include "ai/provider/x_ai/models.h"

namespace {

using namespace ai::provider;
using M = Modality;

using ListFn = std::function<std::vector<ModelEntry>()>;

// Pairs a list function with its expected length. The function is stored, not its result, so the
// list is built inside the loop, under the trace that names the catalogue.
struct CountCase {
  const char* catalogue;
  ListFn list;
  std::size_t count;
};

// The counts are written out by hand, so a model added to or dropped from a table fails here until
// its number is changed on purpose.
TEST(Catalog, EveryCatalogueHoldsTheTableCount) {
  const std::vector<CountCase> cases = {
      {"OpenAIModel", open_ai::language_models, 65},
      {"OpenAIImageModel", open_ai::image_models, 6},
      {"OpenAIVideoModel", open_ai::video_models, 5},
      {"AnthropicModel", anthropic::language_models, 15},
      {"XAIModel", x_ai::language_models, 15},
      {"XAIImageModel", x_ai::image_models, 3},
      {"XAIVideoModel", x_ai::video_models, 1},
      {"DeepSeekModel", deep_seek::language_models, 2},
      {"VercelModel", vercel::language_models, 2},
      {"GoogleAIModel", google_ai::language_models, 31},
      {"GithubCopilotModel", github_copilot::language_models, 20},
      {"KlingAIVideoModel", kling_ai::video_models, 18},
      {"StabilityImageModel", stability::image_models, 3},
      {"ReplicateImageModel", replicate::image_models, 31},
      {"ReplicateVideoModel", replicate::video_models, 3},
      {"hugging_face::models", hugging_face::models, 37},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.catalogue);
    auto list = c.list();
    EXPECT_EQ(list.size(), c.count);
    // A set keeps one copy of each id, so a repeated id makes it smaller than the list: 65 entries
    // with one duplicate would leave 64 ids.
    std::set<std::string> ids;
    for (const auto& entry : list) ids.insert(entry.id().into_string());
    EXPECT_EQ(ids.size(), c.count) << "ids must be unique";
  }
  // The size known from the enum type has to agree with the length of the list built from it,
  // shown here for two catalogues.
  EXPECT_EQ(catalog_size<open_ai::OpenAIModel>(), 65u);
  EXPECT_EQ(catalog_size<replicate::ReplicateImageModel>(), 31u);
}

// Here the count is for the provider's joined list, which may span language, image and video
// catalogues.
struct ProviderListCase {
  ProviderKind kind;
  std::size_t count;
};

// The totals are sums of the catalogue counts above: 65 + 6 + 5 = 76 for OpenAI, 15 + 3 + 1 = 19
// for XAI and 31 + 3 = 34 for Replicate. OpenRouter, LMStudio, Ollama and AmazonBedrock have no
// built-in models, so their lists are empty.
TEST(Catalog, ProviderListsJoinTheirCataloguesInKindOrder) {
  const std::vector<ProviderListCase> cases = {
      {ProviderKind::OpenAI, 76},      {ProviderKind::HuggingFace, 37}, {ProviderKind::Stability, 3},
      {ProviderKind::Anthropic, 15},   {ProviderKind::GoogleAI, 31},    {ProviderKind::XAI, 19},
      {ProviderKind::Vercel, 2},       {ProviderKind::GithubCopilot, 20}, {ProviderKind::DeepSeek, 2},
      {ProviderKind::KlingAI, 18},     {ProviderKind::Replicate, 34},   {ProviderKind::OpenRouter, 0},
      {ProviderKind::LMStudio, 0},     {ProviderKind::Ollama, 0},       {ProviderKind::AmazonBedrock, 0},
  };
  // A new provider kind raises kProviderKindCount and stops the test here until it gets a row of
  // its own, even if its count is 0.
  ASSERT_EQ(cases.size(), kProviderKindCount);
  for (const auto& c : cases) {
    SCOPED_TRACE(provider_kind_name(c.kind));
    EXPECT_EQ(built_in_models(c.kind).size(), c.count);
  }

  // Language models come first, then image models, then video models. With 65, 6 and 5 entries the
  // ranges are 0 to 64, 65 to 70 and 71 to 75, and the ids on both sides of each seam are checked
  // so that a shift by one is noticed.
  auto open_ai_list = built_in_models(ProviderKind::OpenAI);
  EXPECT_EQ(open_ai_list[64].id(), "o1-pro");
  for (std::size_t i = 0; i < 65; ++i) EXPECT_TRUE(open_ai_list[i].is_language_model()) << i;
  for (std::size_t i = 65; i < 71; ++i) EXPECT_TRUE(open_ai_list[i].is_image_model()) << i;
  for (std::size_t i = 71; i < 76; ++i) EXPECT_TRUE(open_ai_list[i].is_video_model()) << i;
  EXPECT_EQ(open_ai_list[65].id(), "gpt-image-1.5");
  EXPECT_EQ(open_ai_list[70].id(), "dall-e-2");
  EXPECT_EQ(open_ai_list[71].id(), "sora-2");
  EXPECT_EQ(open_ai_list[75].id(), "sora-2-2025-12-08");

  // The same order with 15 language, 3 image and 1 video entries: the first image model is at 15
  // and the only video model at 18.
  auto x_ai_list = built_in_models(ProviderKind::XAI);
  EXPECT_EQ(x_ai_list[14].id(), "grok-2-vision");
  EXPECT_EQ(x_ai_list[15].id(), "grok-2-image-1212");
  EXPECT_TRUE(x_ai_list[17].is_image_model());
  EXPECT_EQ(x_ai_list[18].id(), "grok-imagine-video");
  EXPECT_TRUE(x_ai_list[18].is_video_model());

  // Replicate has no language models, so its list opens with the images at 0 to 30 and the videos
  // start at 31.
  auto replicate_list = built_in_models(ProviderKind::Replicate);
  EXPECT_TRUE(replicate_list[30].is_image_model());
  EXPECT_EQ(replicate_list[31].id(), "minimax/video-01");
  EXPECT_TRUE(replicate_list[31].is_video_model());
}

// One expected language row.
struct LanguageCase {
  // Only a label for the failure trace; the rows come from the list function. It helps because an
  // id can occur in more than one catalogue: gemini-2.5-pro is in the Google and the Copilot
  // tables, with different token counts and modalities.
  const char* catalogue;
  ListFn list;
  // Zero-based position in the list, not a lookup by id, so inserting a model above a row shifts
  // the indexes of the rows after it.
  std::size_t index;
  const char* id;
  const char* name;
  // Compared with max_token_count. The output limit is a separate field, which is 0 for built-in
  // entries.
  std::uint64_t context;
  bool reasoning;
  bool web_search;
  // Compared as whole vectors, so the order counts too: Text comes before Image, and Image before
  // Audio.
  std::vector<M> input;
  std::vector<M> output;
};

// The rows are samples, many of them picked where a column changes between neighbours. OpenAI row
// 27 is a reasoning model with 272000 tokens and row 28 is not one and has 1047576; row 33 can
// output images and row 34 gives text only. A change to one model's flags that spills over to its
// neighbours is likely to show up here.
TEST(Catalog, LanguageRowsMatchTheTables) {
  const std::vector<LanguageCase> cases = {
      // OpenAI
      {"open_ai", open_ai::language_models, 0, "gpt-5.4-pro-2026-03-05", "GPT-5.4 Pro (2026-03-05)", 400000, true, true,
       {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 4, "gpt-5.3-codex", "GPT-5.3 Codex", 400000, true, false,
       {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 18, "gpt-5-pro-2025-10-06", "GPT-5 Pro (2025-10-06)", 272000, true, false,
       {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 26, "gpt-5-2025-08-07", "GPT-5 (2025-08-07)", 272000, true, true,
       {M::Text, M::Image}, {M::Text, M::Image}},
      {"open_ai", open_ai::language_models, 27, "gpt-5", "GPT-5", 272000, true, true, {M::Text, M::Image},
       {M::Text, M::Image}},
      {"open_ai", open_ai::language_models, 28, "gpt-4.1-nano-2025-04-14", "GPT-4.1 nano (2025-04-14)", 1047576, false,
       true, {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 32, "gpt-4.1-2025-04-14", "GPT-4.1 (2025-04-14)", 1047576, false, true,
       {M::Text, M::Image}, {M::Text, M::Image}},
      {"open_ai", open_ai::language_models, 33, "gpt-4.1", "GPT-4.1", 1047576, false, true, {M::Text, M::Image},
       {M::Text, M::Image}},
      {"open_ai", open_ai::language_models, 34, "gpt-4o-mini-search-preview-2025-03-11",
       "GPT-4o mini Search Preview (2025-03-11)", 128000, false, true, {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 43, "gpt-4o", "GPT-4o", 128000, false, false, {M::Text, M::Image},
       {M::Text}},
      {"open_ai", open_ai::language_models, 44, "gpt-4-turbo", "GPT-4 turbo", 128000, false, false,
       {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 45, "gpt-4", "GPT-4", 8192, false, false, {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 46, "gpt-3.5-turbo-16k", "GPT-3.5 turbo 16k", 16385, false, false,
       {M::Text}, {M::Text}},
      {"open_ai", open_ai::language_models, 47, "gpt-3.5-turbo-1106", "GPT-3.5 turbo (1106)", 16385, false, false,
       {M::Text}, {M::Text}},
      {"open_ai", open_ai::language_models, 48, "gpt-3.5-turbo-0125", "GPT-3.5 turbo (0125)", 16385, false, false,
       {M::Text}, {M::Text}},
      {"open_ai", open_ai::language_models, 49, "gpt-3.5-turbo", "GPT-3.5 turbo", 16385, false, false, {M::Text},
       {M::Text}},
      {"open_ai", open_ai::language_models, 50, "codex-mini-latest", "Codex Mini", 200000, true, false,
       {M::Text, M::Image}, {M::Text}},
      {"open_ai", open_ai::language_models, 55, "o3-mini-2025-01-31", "o3-mini (2025-01-31)", 200000, true, false,
       {M::Text}, {M::Text}},
      {"open_ai", open_ai::language_models, 56, "o3-mini", "o3-mini", 200000, true, false, {M::Text}, {M::Text}},
      {"open_ai", open_ai::language_models, 62, "o1-mini", "o1-mini", 128000, true, false, {M::Text}, {M::Text}},
      {"open_ai", open_ai::language_models, 63, "o1-preview", "o1-preview", 128000, true, false, {M::Text}, {M::Text}},
      {"open_ai", open_ai::language_models, 64, "o1-pro", "o1-pro", 200000, true, false, {M::Text, M::Image},
       {M::Text}},
      // Anthropic
      {"anthropic", anthropic::language_models, 0, "claude-opus-4-6", "Claude Opus 4.6", 200000, true, false,
       {M::Text}, {M::Text}},
      {"anthropic", anthropic::language_models, 2, "claude-opus-4-5-20251101", "Claude Opus 4.5 (2025-11-01)", 200000,
       true, false, {M::Text}, {M::Text}},
      {"anthropic", anthropic::language_models, 11, "claude-opus-4-0", "Claude Opus 4", 200000, true, false, {M::Text},
       {M::Text}},
      {"anthropic", anthropic::language_models, 14, "claude-3-haiku-20240307", "Claude 3 Haiku", 200000, false, false,
       {M::Text}, {M::Text}},
      // xAI
      {"x_ai", x_ai::language_models, 0, "grok-4-1-fast-reasoning", "Grok 4.1 Fast Reasoning", 2000000, true, false,
       {M::Text, M::Image}, {M::Text}},
      {"x_ai", x_ai::language_models, 1, "grok-4-1-fast-non-reasoning", "Grok 4.1 Fast", 2000000, false, false,
       {M::Text, M::Image}, {M::Text}},
      {"x_ai", x_ai::language_models, 2, "grok-4-fast-reasoning", "Grok 4 Fast Reasoning", 2000000, true, false,
       {M::Text}, {M::Text}},
      {"x_ai", x_ai::language_models, 3, "grok-4-fast-non-reasoning", "Grok 4 Fast", 2000000, false, false, {M::Text},
       {M::Text}},
      {"x_ai", x_ai::language_models, 5, "grok-4-0709", "Grok 4 (0709)", 256000, true, false, {M::Text, M::Image},
       {M::Text}},
      {"x_ai", x_ai::language_models, 8, "grok-3", "Grok 3", 131072, false, false, {M::Text}, {M::Text}},
      {"x_ai", x_ai::language_models, 13, "grok-3-mini-fast", "Grok 3 Mini Fast", 131072, true, false, {M::Text},
       {M::Text}},
      {"x_ai", x_ai::language_models, 14, "grok-2-vision", "Grok 2 Vision", 8192, false, false, {M::Text, M::Image},
       {M::Text}},
      // DeepSeek
      {"deep_seek", deep_seek::language_models, 0, "deepseek-chat", "DeepSeek Chat", 64000, false, false, {M::Text},
       {M::Text}},
      {"deep_seek", deep_seek::language_models, 1, "deepseek-reasoner", "DeepSeek Reasoner", 64000, true, false,
       {M::Text}, {M::Text}},
      // Vercel: the id is the variant name
      {"vercel", vercel::language_models, 0, "VZeroOnePointFiveLarge", "v0-1.5-lg", 512000, false, false, {M::Text},
       {M::Text}},
      {"vercel", vercel::language_models, 1, "VZeroOnePointFiveMedium", "v0-1.5-md", 128000, false, false, {M::Text},
       {M::Text}},
      // Google AI
      {"google_ai", google_ai::language_models, 0, "gemini-3.1-pro-preview", "Gemini 3.1 Pro Preview", 1048576, true,
       true, {M::Text, M::Image}, {M::Text}},
      {"google_ai", google_ai::language_models, 2, "gemini-3.1-flash-image-preview", "Gemini 3.1 Flash Image Preview",
       1048576, false, false, {M::Text, M::Image}, {M::Text, M::Image}},
      {"google_ai", google_ai::language_models, 6, "gemini-3-pro-image-preview", "Gemini 3 Pro Image Preview", 65536,
       false, false, {M::Text, M::Image}, {M::Text, M::Image}},
      {"google_ai", google_ai::language_models, 7, "gemini-2.5-pro", "Gemini 2.5 Pro", 1048576, true, true,
       {M::Text, M::Image}, {M::Text}},
      {"google_ai", google_ai::language_models, 11, "gemini-2.5-flash-image", "Gemini 2.5 Flash Image", 8192, false,
       false, {M::Text, M::Image}, {M::Text, M::Image}},
      {"google_ai", google_ai::language_models, 15, "gemini-2.0-flash-lite", "Gemini 2.0 Flash-Lite", 1048576, false,
       true, {M::Text, M::Image}, {M::Text}},
      {"google_ai", google_ai::language_models, 17, "gemini-2.0-flash-exp-image-generation",
       "Gemini 2.0 Flash Exp Image Generation", 8192, false, false, {M::Text, M::Image}, {M::Text, M::Image}},
      {"google_ai", google_ai::language_models, 18, "gemini-pro-latest", "Gemini Pro (Latest)", 1048576, true, true,
       {M::Text, M::Image}, {M::Text}},
      {"google_ai", google_ai::language_models, 21, "deep-research-pro-preview-12-2025",
       "Deep Research Pro Preview 12-2025", 1048576, false, false, {M::Text, M::Image}, {M::Text}},
      {"google_ai", google_ai::language_models, 23, "aqa", "AQA", 7168, false, false, {M::Text}, {M::Text}},
      {"google_ai", google_ai::language_models, 24, "gemini-robotics-er-1.5-preview", "Gemini Robotics ER 1.5 Preview",
       128000, false, false, {M::Text, M::Image}, {M::Text}},
      {"google_ai", google_ai::language_models, 27, "gemma-3n-e4b-it", "Gemma 3n E4B IT", 32768, false, false,
       {M::Text, M::Image}, {M::Text}},
      {"google_ai", google_ai::language_models, 30, "gemma-3-27b-it", "Gemma 3 27B IT", 131072, false, false,
       {M::Text, M::Image}, {M::Text}},
      // GitHub Copilot
      {"github_copilot", github_copilot::language_models, 0, "claude-sonnet-4.5", "Claude Sonnet 4.5", 200000, true,
       false, {M::Text, M::Image}, {M::Text}},
      {"github_copilot", github_copilot::language_models, 4, "claude-opus-41", "Claude Opus 4.1", 200000, false, false,
       {M::Text, M::Image}, {M::Text}},
      {"github_copilot", github_copilot::language_models, 6, "gemini-2.5-pro", "Gemini 2.5 Pro", 1000000, false,
       false, {M::Text, M::Image, M::Audio}, {M::Text}},
      {"github_copilot", github_copilot::language_models, 7, "gemini-3-flash-preview", "Gemini 3 Flash", 1000000, true,
       false, {M::Text, M::Image, M::Audio}, {M::Text}},
      {"github_copilot", github_copilot::language_models, 12, "gpt-5-mini", "GPT-5-mini", 272000, true, false,
       {M::Text, M::Image}, {M::Text}},
      {"github_copilot", github_copilot::language_models, 15, "gpt-5.1-codex-max", "GPT-5.1-Codex-max", 400000, true,
       false, {M::Text, M::Image}, {M::Text}},
      {"github_copilot", github_copilot::language_models, 19, "grok-code-fast-1", "Grok Code Fast 1", 131072, true,
       false, {M::Text}, {M::Text}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.catalogue) + " row " + std::to_string(c.index));
    // The list is held in a local variable because the model pointer taken below points into one
    // of its entries.
    auto list = c.list();
    // ASSERT is needed here, as indexing past the end of a vector is undefined. A table that has
    // become too short then ends the test with a clear message.
    ASSERT_LT(c.index, list.size());
    // language() gives a pointer that is null when the entry is not a language model, so it must
    // be checked before the fields are read.
    const auto* model = list[c.index].language();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->id, c.id);
    EXPECT_EQ(model->name, c.name);
    EXPECT_EQ(model->max_token_count, c.context);
    EXPECT_EQ(model->is_reasoning_supported, c.reasoning);
    EXPECT_EQ(model->is_web_search_supported, c.web_search);
    EXPECT_EQ(model->input_modalities, c.input);
    EXPECT_EQ(model->output_modalities, c.output);
  }
}

// One expected image or video row; an empty description means none.
struct MediaCase {
  const char* catalogue;
  ListFn list;
  // Position within the single catalogue named by list, not within the provider's joined list. Row
  // 0 of the OpenAI images is entry 65 of the joined one.
  std::size_t index;
  // States which sort of entry is expected, so a row that has the right id but was built as the
  // wrong kind still fails.
  ModelEntry::Kind kind;
  const char* id;
  const char* name;
  std::vector<M> input;
  std::vector<M> output;
  // Must point to a string, if only an empty one, because the loop reads its first character to
  // decide which check to run.
  const char* description;
};

// Unlike the language rows, these are read through the accessors of ModelEntry itself, which serve
// image and video entries alike.
TEST(Catalog, MediaRowsMatchTheTables) {
  using K = ModelEntry::Kind;
  const std::vector<MediaCase> cases = {
      {"open_ai image", open_ai::image_models, 0, K::ImageModel, "gpt-image-1.5", "GPT Image 1.5", {M::Text, M::Image},
       {M::Image}, ""},
      {"open_ai image", open_ai::image_models, 3, K::ImageModel, "chatgpt-image-latest", "ChatGPT Image Latest",
       {M::Text, M::Image}, {M::Image}, ""},
      {"open_ai image", open_ai::image_models, 4, K::ImageModel, "dall-e-3", "DALL-E 3", {M::Text}, {M::Image}, ""},
      {"open_ai image", open_ai::image_models, 5, K::ImageModel, "dall-e-2", "DALL-E 2", {M::Text}, {M::Image}, ""},
      {"open_ai video", open_ai::video_models, 1, K::VideoModel, "sora-2-pro", "Sora 2 Pro", {M::Text, M::Image},
       {M::Video}, ""},
      {"open_ai video", open_ai::video_models, 3, K::VideoModel, "sora-2-pro-2025-10-06", "Sora 2 Pro (2025-10-06)",
       {M::Text, M::Image}, {M::Video}, ""},
      {"x_ai image", x_ai::image_models, 0, K::ImageModel, "grok-2-image-1212", "Grok 2 Image", {M::Text}, {M::Image},
       "Our latest image generation model that can generate vivid, realistic images based on a text prompt. Excels "
       "at generating images for marketing, social media, and entertainment."},
      {"x_ai image", x_ai::image_models, 2, K::ImageModel, "grok-imagine-image-pro", "Grok Imagine Image Pro",
       {M::Text, M::Image}, {M::Image},
       "xAI pro image generation model for creating high-quality images from text prompts with enhanced "
       "capabilities."},
      {"x_ai video", x_ai::video_models, 0, K::VideoModel, "grok-imagine-video", "Grok Imagine Video",
       {M::Text, M::Image}, {M::Video},
       "xAI video generation model for creating high-quality videos from text or image prompts."},
      {"stability", stability::image_models, 0, K::ImageModel, "ultra", "Stable Image Ultra", {M::Text}, {M::Image},
       ""},
      {"stability", stability::image_models, 2, K::ImageModel, "sd3", "Stable Diffusion 3.5", {M::Text}, {M::Image},
       ""},
      {"kling_ai", kling_ai::video_models, 0, K::VideoModel, "kling-v1-t2v", "Kling v1 Text-to-Video", {M::Text},
       {M::Video}, ""},
      {"kling_ai", kling_ai::video_models, 6, K::VideoModel, "kling-v3.0-t2v", "Kling v3.0 Text-to-Video", {M::Text},
       {M::Video}, ""},
      {"kling_ai", kling_ai::video_models, 7, K::VideoModel, "kling-v1-i2v", "Kling v1 Image-to-Video",
       {M::Text, M::Image}, {M::Video}, ""},
      {"kling_ai", kling_ai::video_models, 11, K::VideoModel, "kling-v2.1-i2v", "Kling v2.1 Image-to-Video",
       {M::Text, M::Image}, {M::Video}, ""},
      {"kling_ai", kling_ai::video_models, 17, K::VideoModel, "kling-v3.0-motion-control",
       "Kling v3.0 Motion Control", {M::Text, M::Image}, {M::Video}, ""},
      {"replicate image", replicate::image_models, 0, K::ImageModel, "black-forest-labs/flux-1.1-pro", "FLUX 1.1 Pro",
       {M::Text}, {M::Image},
       "Faster, better FLUX Pro. Text-to-image model with excellent prompt adherence, output quality, and diverse "
       "image generation capabilities."},
      {"replicate image", replicate::image_models, 5, K::ImageModel, "black-forest-labs/flux-fill-pro",
       "FLUX Fill Pro", {M::Text, M::Image}, {M::Image},
       "FLUX Fill Pro is a professional inpainting model for seamlessly filling masked regions of images."},
      {"replicate image", replicate::image_models, 8, K::ImageModel, "black-forest-labs/flux-2-dev", "FLUX 2 Dev",
       {M::Text, M::Image}, {M::Image}, "FLUX 2 Dev open-weight model with support for up to 8 reference images."},
      {"replicate image", replicate::image_models, 27, K::ImageModel, "stability-ai/stable-diffusion-3.5-large",
       "Stable Diffusion 3.5 Large", {M::Text}, {M::Image},
       "Stability AI's high-resolution text-to-image model with improved composition and prompt adherence."},
      {"replicate image", replicate::image_models, 30, K::ImageModel, "tstramer/material-diffusion",
       "Material Diffusion", {M::Text}, {M::Image},
       "Material Diffusion generates seamless PBR material textures from text descriptions for 3D rendering "
       "workflows."},
      {"replicate video", replicate::video_models, 1, K::VideoModel,
       "minimax/video-01:6c1e4171-288a-4ca2-a738-894f0e87699d", "MiniMax Video-01 (Versioned)", {M::Text, M::Image},
       {M::Video}, "Pinned versioned release of MiniMax Video-01 for reproducible video generation."},
      {"replicate video", replicate::video_models, 2, K::VideoModel,
       "stability-ai/stable-video-diffusion:3f0457e4619daac51203dedb472816fd4af51f3149fa7a9e0b5ffcf1b8172438",
       "Stable Video Diffusion", {M::Image}, {M::Video},
       "Stability AI's image-to-video model that animates a source image into a short video clip."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.catalogue) + " row " + std::to_string(c.index));
    auto list = c.list();
    ASSERT_LT(c.index, list.size());
    const auto& entry = list[c.index];
    EXPECT_EQ(entry.kind(), c.kind);
    EXPECT_EQ(entry.id(), c.id);
    EXPECT_EQ(entry.name(), c.name);
    EXPECT_EQ(entry.input_modalities(), c.input);
    EXPECT_EQ(entry.output_modalities(), c.output);
    // An entry without a description must hold no value at all. An empty string stored as a
    // description would fail here, even though the expected row writes it as "".
    if (*c.description == '\0') {
      EXPECT_FALSE(entry.description().has_value());
    } else {
      // The description is dereferenced on the next line, so a missing one has to end the test
      // first.
      ASSERT_TRUE(entry.description().has_value());
      EXPECT_EQ(*entry.description(), c.description);
    }
    EXPECT_FALSE(entry.is_enabled());
  }
}

// This catalogue mixes two kinds in one list: 35 text models at 0 to 34, then 2 image models at 35
// and 36. The number 35 is the seam used throughout the loop and has to move when a text model is
// added.
TEST(Catalog, HuggingFaceListIsTextModelsThenImageModels) {
  auto list = hugging_face::models();
  ASSERT_EQ(list.size(), 37u);
  // Capacity equal to size shows that the list was given its exact room. A vector that grows by
  // doubling would end with space for 64 entries when holding 37.
  EXPECT_EQ(list.capacity(), 37u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& entry = list[i];
    // The two checks are exact opposites, so an entry that claimed to be both kinds, or neither,
    // would fail on one of them.
    EXPECT_EQ(entry.is_language_model(), i < 35);
    EXPECT_EQ(entry.is_image_model(), i >= 35);
    EXPECT_EQ(entry.input_modalities(), std::vector<M>{M::Text});
    // The expected list has a single element chosen by position: Text before the seam and Image
    // from 35 on.
    EXPECT_EQ(entry.output_modalities(), std::vector<M>{i < 35 ? M::Text : M::Image});
    EXPECT_FALSE(entry.description().has_value());
    EXPECT_FALSE(entry.is_enabled());
    // The pointer is null for the two image entries, which skips the checks on fields that only
    // language models have.
    if (const auto* model = entry.language()) {
      // Zero stands in the token count of these models, unlike the catalogues above, whose sampled
      // rows carry a real context size. Code that divides by this number or compares against it
      // has to allow for that.
      EXPECT_EQ(model->max_token_count, 0u);
      EXPECT_EQ(model->max_output_token_count, 0u);
      EXPECT_FALSE(model->is_reasoning_supported);
      EXPECT_FALSE(model->is_web_search_supported);
      EXPECT_FALSE(model->is_top_k_supported);
    }
  }
  // Holds just the position, id and name, since the loop above has already checked the other
  // properties of each entry.
  struct Row {
    std::size_t index;
    const char* id;
    const char* name;
  };
  // The samples include the first and last entries as well as both sides of the seam at 34 and 35,
  // which pins the order and not only the totals.
  const Row rows[] = {
      {0, "meta-llama/Llama-3.1-8B-Instruct", "Llama 3.1 8B Instruct"},
      {8, "meta-llama/Llama-4-Maverick-17B-128E-Instruct-FP8", "Llama 4 Maverick 17B 128E Instruct FP8"},
      {14, "deepseek-ai/DeepSeek-R1-Distill-Qwen-1.5B", "DeepSeek R1 Distill Qwen 1.5B"},
      {21, "Qwen/Qwen3-32B", "Qwen3 32B"},
      {28, "Qwen/Qwen2.5-VL-7B-Instruct", "Qwen2.5 VL 7B Instruct"},
      {34, "moonshotai/Kimi-K2-Instruct", "Kimi K2 Instruct"},
      {35, "black-forest-labs/FLUX.1-dev", "FLUX.1 dev"},
      {36, "stabilityai/stable-diffusion-3-medium-diffusers", "Stable Diffusion 3 Medium"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(list[row.index].id(), row.id);
    EXPECT_EQ(list[row.index].name(), row.name);
  }
}

// Goes over every provider kind, so a newly added catalogue is covered without a change here.
// Kinds with an empty list pass with nothing to check.
TEST(Catalog, EveryBuiltInEntryStartsDisabledWithDefaults) {
  for (auto kind : all_provider_kinds()) {
    SCOPED_TRACE(provider_kind_name(kind));
    // Declared inside the loop so that it starts as false for each provider; it is read only for
    // Replicate.
    bool saw_text_less_input = false;
    for (const auto& entry : built_in_models(kind)) {
      EXPECT_FALSE(entry.is_enabled()) << entry.id().view();
      if (const auto* model = entry.language()) {
        // Language models have no description, while some image and video entries do, so this
        // check stays within the language branch.
        EXPECT_FALSE(model->description.has_value());
        EXPECT_EQ(model->max_output_token_count, 0u);
        EXPECT_FALSE(model->is_top_k_supported);
      }
      // Looks for entries that do not take text. One is expected among the built-in models, and
      // the check names it so that a forgotten Text in any other row is caught.
      const auto& input = entry.input_modalities();
      if (std::find(input.begin(), input.end(), M::Text) == input.end()) {
        // Only the Stable Video Diffusion model takes no text.
        EXPECT_EQ(kind, ProviderKind::Replicate);
        // "stability-ai/stable-video-diffusion" is 35 characters long. The full id goes on with a
        // colon and a version, which the comparison leaves out.
        EXPECT_EQ(entry.id().view().substr(0, 35), "stability-ai/stable-video-diffusion");
        saw_text_less_input = true;
      }
    }
    // Without this the checks above could pass by never running, for example if the model were
    // removed or Text were added to its inputs.
    if (kind == ProviderKind::Replicate) {
      EXPECT_TRUE(saw_text_less_input);
    }
  }
}

// Looks at how the strings are stored, not at what they say. Names and descriptions use the Static
// form, while an id has the Shared form, so a change in how entries are built can fail here with
// every text still correct.
TEST(Catalog, EntriesShareConstantNamesAndOwnTheirIds) {
  auto list = open_ai::language_models();
  EXPECT_EQ(list[0].name().form(), xstd::SharedString::Form::Static);
  EXPECT_EQ(list[0].id().form(), xstd::SharedString::Form::Shared);
  auto replicate_list = replicate::image_models();
  EXPECT_EQ(replicate_list[0].description()->form(), xstd::SharedString::Form::Static);
  EXPECT_GE(anthropic::language_models().capacity(), 15u);
  // Capacity is tested here, not size: the list holds a single entry but must have room for at
  // least four.
  EXPECT_GE(x_ai::video_models().capacity(), 4u);
}

// The inequality is itself the expected flag. It is false for claude-3-haiku-20240307 and true for
// the other ids, so one line checks the exception and the rule.
TEST(Catalog, AnthropicContextIsUniformAndOnlyClaude3LacksReasoning) {
  for (const auto& entry : anthropic::language_models()) {
    EXPECT_EQ(entry.language()->max_token_count, 200000u) << entry.id().view();
    EXPECT_EQ(entry.language()->is_reasoning_supported, entry.id() != "claude-3-haiku-20240307") << entry.id().view();
  }
}

TEST(Catalog, GoogleGemmaModelsHaveNoReasoningOrSearchAndKlingSuffixesNameTheTask) {
  auto google = google_ai::language_models();
  // Rows 25 to 30 are taken by position, so the range has to be adjusted if a model is inserted
  // before them.
  for (std::size_t i = 25; i <= 30; ++i) {
    EXPECT_FALSE(google[i].language()->is_reasoning_supported) << i;
    EXPECT_FALSE(google[i].language()->is_web_search_supported) << i;
  }
  // Written as a list because the rows are not contiguous: between 10 and 18 lie models such as
  // row 11, an image model with neither reasoning nor web search.
  for (std::size_t i : {7, 8, 9, 10, 18, 19, 20}) {
    EXPECT_TRUE(google[i].language()->is_reasoning_supported) << i;
    EXPECT_TRUE(google[i].language()->is_web_search_supported) << i;
  }
  // Holds for the whole Copilot table, including models like gemini-2.5-pro that do have web
  // search in the maker's own catalogue.
  for (const auto& entry : github_copilot::language_models()) {
    EXPECT_FALSE(entry.language()->is_web_search_supported) << entry.id().view();
  }
  // Counts the text-to-video ids so that the modality check inside the loop is known to have run,
  // and for how many models.
  int text_to_video = 0;
  for (const auto& entry : kling_ai::video_models()) {
    auto id = entry.id().view();
    bool t2v = id.ends_with("-t2v");
    // The suffix is the only sign of the task in an id, so a new model with another ending fails
    // here until the test is told about it.
    EXPECT_TRUE(t2v || id.ends_with("-i2v") || id.ends_with("-motion-control")) << id;
    if (t2v) {
      ++text_to_video;
      // A text-to-video model must take text and nothing else. The image-to-video and
      // motion-control rows sampled above take Text and Image.
      EXPECT_EQ(entry.input_modalities(), std::vector<M>{M::Text}) << id;
    }
  }
  EXPECT_EQ(text_to_video, 7);
}

// Matching is on the whole id, with no trimming, case folding or prefix search. The examples use a
// pair in which one id is the beginning of the other, where a loose match would pick the wrong
// model.
TEST(CatalogLookup, ParsesExactIdsOnly) {
  using open_ai::OpenAIModel;
  EXPECT_EQ(open_ai::open_ai_model_from_str("gpt-5.4-pro").value(), OpenAIModel::Gpt5_4Pro);
  EXPECT_EQ(open_ai::open_ai_model_from_str("gpt-5.4-pro-2026-03-05").value(), OpenAIModel::Gpt5_4Pro2026_03_05);
  // The enum's numeric value is the row index, and the dated id comes first: 0 for
  // gpt-5.4-pro-2026-03-05 and 1 for gpt-5.4-pro. Reordering the enum therefore changes these
  // numbers.
  EXPECT_EQ(static_cast<int>(open_ai::open_ai_model_from_str("gpt-5.4-pro").value()), 1);
  EXPECT_EQ(static_cast<int>(open_ai::open_ai_model_from_str("gpt-5.4-pro-2026-03-05").value()), 0);

  // The string ending in 2026 is longer than one valid id and shorter than the other, so it must
  // match neither of them.
  const char* rejected[] = {
      " gpt-5.4-pro",  // leading blank
      "gpt-5.4-pro ",  // trailing blank
      "GPT-5.4-PRO",   // capitals
      "GPT-5.4 Pro",   // the display name
      "gpt-5.4-p",     // a prefix
      "gpt-5.4-pro-2026",
      "",
  };
  for (const char* id : rejected) {
    auto parsed = open_ai::open_ai_model_from_str(id);
    // The error is read on the next line, so a string that was wrongly accepted has to stop the
    // test here. The quotes in the message make leading and trailing blanks visible.
    ASSERT_TRUE(parsed.is_error()) << '"' << id << '"';
    EXPECT_EQ(parsed.error().display(), kVariantNotFound);
  }
  // Making a std::string compares the characters and not two pointers. The wording is pinned in
  // full because the loop above only checks that errors use this constant, whatever it says.
  EXPECT_EQ(std::string(kVariantNotFound),
            "Unable to find a variant of the given enum matching the string given. Matching can be extended with the "
            "Serialize attribute and is case sensitive.");
}

// In this catalogue the id is the variant name, and the v0-1.5-md form is reached only through
// vercel_model_api_name. The two must not be swapped: text in the API form does not parse back to
// a model.
TEST(CatalogLookup, VercelParsesItsVariantNamesNotTheApiNames) {
  using vercel::VercelModel;
  EXPECT_TRUE(vercel::vercel_model_from_str("v0-1.5-md").is_error());
  auto medium = vercel::vercel_model_from_str("VZeroOnePointFiveMedium");
  ASSERT_TRUE(medium.ok());
  EXPECT_EQ(*medium, VercelModel::VZeroOnePointFiveMedium);
  EXPECT_EQ(vercel::vercel_model_api_name(*medium), "v0-1.5-md");
  EXPECT_EQ(vercel::vercel_model_api_name(VercelModel::VZeroOnePointFiveLarge), "v0-1.5-lg");
}

// The same model is spelled claude-sonnet-4.5 in the Copilot table and claude-sonnet-4-5 in
// Anthropic's. Each parser takes only its own spelling, so an id has to be parsed by the catalogue
// it came from.
TEST(CatalogLookup, CopilotAndMakerIdsAreDistinct) {
  EXPECT_TRUE(github_copilot::github_copilot_model_from_str("claude-sonnet-4.5").ok());
  EXPECT_TRUE(github_copilot::github_copilot_model_from_str("claude-sonnet-4-5").is_error());
  EXPECT_TRUE(anthropic::anthropic_model_from_str("claude-sonnet-4-5").ok());
  EXPECT_TRUE(anthropic::anthropic_model_from_str("claude-sonnet-4.5").is_error());
  EXPECT_TRUE(deep_seek::deep_seek_model_from_str("deepseek-chat").ok());
  // For DeepSeek the variant name is not an id and is refused, the reverse of the Vercel case. It
  // is available separately through catalog_variant_name.
  EXPECT_TRUE(deep_seek::deep_seek_model_from_str("DeepSeekChat").is_error());
  EXPECT_EQ(catalog_variant_name(deep_seek::DeepSeekModel::DeepSeekReasoner), "DeepSeekReasoner");
  EXPECT_EQ(catalog_variant_name(open_ai::OpenAIImageModel::DallEThree), "DallEThree");
  EXPECT_EQ(catalog_variant_name(open_ai::OpenAIVideoModel::SoraTwoPro20251006), "SoraTwoPro20251006");
}

// Takes each variant of one enum from value to text and back. The formatted text has to equal
// catalog_id, parse to the same variant and match the id of the entry built from it, so the
// formatter, the parser and the table cannot drift apart unnoticed.
template <CatalogEnum E>
void expect_round_trip() {
  std::size_t count = 0;
  for (E variant : catalog_variants<E>()) {
    auto id = fmt::format("{}", variant);
    EXPECT_EQ(id, catalog_id(variant));
    auto parsed = catalog_from_str<E>(id);
    // A failed ASSERT leaves only this function, not the test that called it, so the remaining
    // catalogues are still checked.
    ASSERT_TRUE(parsed.ok()) << id;
    EXPECT_EQ(*parsed, variant) << id;
    EXPECT_EQ(catalog_entry(variant).id().view(), id);
    ++count;
  }
  // Comparing the tally with the enum's size shows that the iteration skipped nothing. Otherwise
  // an iterator that yielded no variants would let the loop pass.
  EXPECT_EQ(count, catalog_size<E>());
}

// A new catalogue enum needs its own line here, since nothing gathers them automatically. Hugging
// Face is not in the list; its entries are checked by position in a test of their own.
TEST(CatalogLookup, EveryIdRoundTrips) {
  expect_round_trip<open_ai::OpenAIModel>();
  expect_round_trip<open_ai::OpenAIImageModel>();
  expect_round_trip<open_ai::OpenAIVideoModel>();
  expect_round_trip<anthropic::AnthropicModel>();
  expect_round_trip<x_ai::XAIModel>();
  expect_round_trip<x_ai::XAIImageModel>();
  expect_round_trip<x_ai::XAIVideoModel>();
  expect_round_trip<deep_seek::DeepSeekModel>();
  expect_round_trip<vercel::VercelModel>();
  expect_round_trip<google_ai::GoogleAIModel>();
  expect_round_trip<github_copilot::GithubCopilotModel>();
  expect_round_trip<kling_ai::KlingAIVideoModel>();
  expect_round_trip<stability::StabilityImageModel>();
  expect_round_trip<replicate::ReplicateImageModel>();
  expect_round_trip<replicate::ReplicateVideoModel>();
}

// The named helpers and the fmt formatter are different ways to the same text. The last line also
// shows that a model can be placed inside a longer format string.
TEST(CatalogLookup, IdHelpersWriteTheIdText) {
  EXPECT_EQ(open_ai::open_ai_model_id(open_ai::OpenAIModel::Gpt4_1), "gpt-4.1");
  EXPECT_EQ(open_ai::open_ai_image_model_to_string(open_ai::OpenAIImageModel::GPTImageOneMini), "gpt-image-1-mini");
  EXPECT_EQ(anthropic::anthropic_model_id(anthropic::AnthropicModel::ClaudeOpus4_0), "claude-opus-4-0");
  EXPECT_EQ(google_ai::google_ai_model_to_string(google_ai::GoogleAIModel::Aqa), "aqa");
  EXPECT_EQ(fmt::format("model={}", google_ai::GoogleAIModel::Gemini2_5Flash), "model=gemini-2.5-flash");
}

// Asks for the output modalities directly from the enum value, without building an entry, and then
// confirms that exactly four Google models can output images.
TEST(CatalogLookup, GoogleOutputModalitiesFollowTheImageModels) {
  using google_ai::GoogleAIModel;
  EXPECT_EQ(google_ai::google_ai_model_output_modalities(GoogleAIModel::Gemini2_5Flash), std::vector<M>{M::Text});
  EXPECT_EQ(google_ai::google_ai_model_output_modalities(GoogleAIModel::Gemini2_5FlashImage),
            (std::vector<M>{M::Text, M::Image}));
  std::vector<std::size_t> image_rows;
  for (auto model : catalog_variants<GoogleAIModel>()) {
    // Two modalities mean Text and Image here, so the size alone is enough to pick out the image
    // models.
    if (google_ai::google_ai_model_output_modalities(model).size() == 2) {
      image_rows.push_back(static_cast<std::size_t>(model));
    }
  }
  // These are the Google rows with Image output in the language table above, so the function and
  // the built entries are held to the same answer.
  EXPECT_EQ(image_rows, (std::vector<std::size_t>{2, 6, 11, 17}));
}

// The iterator can be drained from both ends, and the two ends share what is left. Of five
// variants, 0 and 4 go first, then 3 and 1, which leaves the middle one, 2, to be returned once
// and not by each end.
TEST(CatalogIter, BothEndsMeetWithoutRepeats) {
  auto iter = catalog_variants<open_ai::OpenAIVideoModel>();
  EXPECT_EQ(iter.len(), 5u);
  EXPECT_EQ(iter.next(), open_ai::OpenAIVideoModel::SoraTwo);
  EXPECT_EQ(iter.next_back(), open_ai::OpenAIVideoModel::SoraTwo20251208);
  EXPECT_EQ(iter.len(), 3u);
  EXPECT_EQ(iter.next_back(), open_ai::OpenAIVideoModel::SoraTwoPro20251006);
  EXPECT_EQ(iter.next(), open_ai::OpenAIVideoModel::SoraTwoPro);
  EXPECT_EQ(iter.len(), 1u);
  EXPECT_EQ(iter.next(), open_ai::OpenAIVideoModel::SoraTwo20251006);
  EXPECT_EQ(iter.len(), 0u);
  // Once empty, both ends keep returning nullopt; neither starts over nor steps back into variants
  // already handed out.
  EXPECT_EQ(iter.next(), std::nullopt);
  EXPECT_EQ(iter.next_back(), std::nullopt);

  // Repeats the check on an odd number of variants by switching ends at each step. Of the 65
  // variants, 33 come from the front and 32 from the back, and they meet at index 32.
  auto big = catalog_variants<open_ai::OpenAIModel>();
  std::set<open_ai::OpenAIModel> seen;
  bool front = true;
  while (big.len() > 0) {
    auto before = big.len();
    auto variant = front ? big.next() : big.next_back();
    // A remaining length above 0 promises another value, so an empty result here is fatal, before
    // it is dereferenced.
    ASSERT_TRUE(variant.has_value());
    // insert reports false in its second member when the value was already in the set, which is
    // how a variant returned by both ends would show.
    EXPECT_TRUE(seen.insert(*variant).second);
    EXPECT_EQ(big.len(), before - 1);
    front = !front;
  }
  // With no repeats, 65 distinct values means that every variant was handed out, so nothing was
  // lost where the two ends met.
  EXPECT_EQ(seen.size(), 65u);
}

}  // namespace
