/*
 * Checks ModelEntry, the one type that wraps language, image and video models, so that callers can
 * read and change the common fields without knowing the kind. The tests start from the defaults of
 * a new language model, then go through the shared getters and setters, and check that copies hold
 * their own state. The rest pins the order after appending one list to another and the exact debug
 * text of two kinds.
 */
#include "ai/provider/model_entry.h"

#include <gtest/gtest.h>

#include "test_printers.h"

#include "ai/provider/provider.h"

namespace {

using namespace ai::provider;

TEST(ModelEntry, NewLanguageModelHasZeroCountsAndNoFlags) {
  LanguageModel model = language_model_new("gpt-4", "GPT-4");
  EXPECT_EQ(model.id, "gpt-4");
  // The storage form is pinned along with the text: the id is in Shared form although a literal
  // was passed in.
  EXPECT_EQ(model.id.form(), xstd::SharedString::Form::Shared);
  EXPECT_EQ(model.name, "GPT-4");
  EXPECT_FALSE(model.description.has_value());
  EXPECT_EQ(model.max_token_count, 0u);
  EXPECT_EQ(model.max_output_token_count, 0u);
  EXPECT_TRUE(model.input_modalities.empty());
  EXPECT_TRUE(model.output_modalities.empty());
  // One check for four flags: a failure tells that some flag is set, not which one.
  EXPECT_FALSE(model.is_reasoning_supported || model.is_web_search_supported || model.is_top_k_supported ||
               model.is_enabled);
}

TEST(ModelEntry, CommonFieldsReadThroughEveryKind) {
  ImageModel image;
  image.id = "dall-e-3";
  image.name = "DALL-E 3";
  image.input_modalities = { Modality::Text };
  image.output_modalities = { Modality::Image };
  ModelEntry entry = image;
  EXPECT_EQ(entry.kind(), ModelEntry::Kind::ImageModel);
  EXPECT_EQ(entry.id(), "dall-e-3");
  EXPECT_EQ(entry.name(), "DALL-E 3");
  EXPECT_EQ(entry.language(), nullptr);  // no token counts or flags on media models
  // Stops the test here on null, because the last check reads through this pointer.
  ASSERT_NE(entry.image(), nullptr);

  // The setters on the entry must reach the wrapped model: its input modalities go from one to
  // two, read back through image().
  entry.set_enabled(true);
  entry.set_description(xstd::SharedString("enabled"));
  entry.set_input_modalities({ Modality::Text, Modality::Image });
  EXPECT_TRUE(entry.is_enabled());
  EXPECT_EQ(*entry.description(), "enabled");
  EXPECT_EQ(entry.image()->input_modalities.size(), 2u);
}

TEST(ModelEntry, CopiesAreEqualAndIndependent) {
  ModelEntry placeholder = placeholder_entry(ProviderKind::OpenAI);
  ModelEntry copy = placeholder;
  EXPECT_EQ(copy, placeholder);
  // Changing the copy has to break the equality and leave the placeholder's list empty, which
  // fails if the two share state.
  copy.set_output_modalities({ Modality::Text });
  EXPECT_NE(copy, placeholder);
  EXPECT_TRUE(placeholder.output_modalities().empty());
}

TEST(ModelEntry, AppendMovesEveryEntryInOrder) {
  std::vector<ModelEntry> head;
  head.push_back(language_model_new("a", "A"));
  std::vector<ModelEntry> tail;
  tail.push_back(language_model_new("b", "B"));
  ImageModel image;
  image.id = "c";
  tail.push_back(image);
  // The tail mixes two kinds to show that the order holds across them: a, then b and c. It must
  // also be left empty, so that no moved-from entries remain for the caller to read.
  vec_append_model_entries(head, std::move(tail));
  ASSERT_EQ(head.size(), 3u);
  EXPECT_EQ(head[1].id(), "b");
  EXPECT_EQ(head[2].id(), "c");
  EXPECT_TRUE(tail.empty());
}

// The expected strings are exact, so adding, renaming or moving a printed field means changing
// them too. The kind appears twice, once for the entry and once for the model inside it.
TEST(ModelEntry, DebugFormListsFieldsInDeclarationOrder) {
  LanguageModel model = language_model_new("gpt-4", "GPT-4");
  model.max_token_count = 8192;
  model.input_modalities = { Modality::Text, Modality::Image };
  model.output_modalities = { Modality::Text };
  EXPECT_EQ(ModelEntry(model).debug(),
            "LanguageModel(LanguageModel { id: \"gpt-4\", name: \"GPT-4\", description: None, max_token_count: 8192, "
            "max_output_token_count: 0, input_modalities: [Text, Image], output_modalities: [Text], "
            "is_reasoning_supported: false, is_web_search_supported: false, is_top_k_supported: false, "
            "is_enabled: false })");

  // Media models print is_enabled before the modalities, where a language model has it last, and
  // have no token counts. A description that is set appears inside Some with its quotes escaped,
  // and an empty list as [].
  VideoModel video;
  video.id = "sora-2";
  video.name = "Sora 2";
  video.description = xstd::SharedString("a \"quoted\" text");
  video.output_modalities = { Modality::Video };
  EXPECT_EQ(ModelEntry(video).debug(),
            "VideoModel(VideoModel { id: \"sora-2\", name: \"Sora 2\", description: Some(\"a \\\"quoted\\\" text\"), "
            "is_enabled: false, input_modalities: [], output_modalities: [Video] })");
}

}  // namespace
