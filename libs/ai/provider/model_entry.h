#pragma once
// ModelEntry: one model a provider offers. Its variant is the model's kind
// (language, image or video); there is no separate kind field. Entries are
// plain values: copies share their strings and copy their modality lists.
//
//   ModelEntry entry = language_model_new("gpt-4", "GPT-4");
//   entry.language()->max_token_count = 8192;
//   entry.id();        // "gpt-4"
//   entry.debug();     // LanguageModel(LanguageModel { id: "gpt-4", ... })

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xstd/shared_string.h"

namespace ai::provider {

enum class Modality : std::uint8_t { Text = 0, Image = 1, Audio = 2, Video = 3 };

std::string_view modality_name(Modality modality);

struct LanguageModel {
  xstd::SharedString id;
  xstd::SharedString name;
  std::optional<xstd::SharedString> description;
  std::uint64_t max_token_count { 0 };
  std::uint64_t max_output_token_count { 0 };
  std::vector<Modality> input_modalities;
  std::vector<Modality> output_modalities;
  bool is_reasoning_supported { false };
  bool is_web_search_supported { false };
  bool is_top_k_supported { false };
  bool is_enabled { false };

  friend bool operator==(const LanguageModel&, const LanguageModel&) = default;
  std::string debug() const;
};

struct ImageModel {
  xstd::SharedString id;
  xstd::SharedString name;
  std::optional<xstd::SharedString> description;
  bool is_enabled { false };
  std::vector<Modality> input_modalities;
  std::vector<Modality> output_modalities;

  friend bool operator==(const ImageModel&, const ImageModel&) = default;
  std::string debug() const;
};

struct VideoModel {
  xstd::SharedString id;
  xstd::SharedString name;
  std::optional<xstd::SharedString> description;
  bool is_enabled { false };
  std::vector<Modality> input_modalities;
  std::vector<Modality> output_modalities;

  friend bool operator==(const VideoModel&, const VideoModel&) = default;
  std::string debug() const;
};

class ModelEntry {
 public:
  enum class Kind : std::uint8_t { LanguageModel = 0, ImageModel = 1, VideoModel = 2 };

  ModelEntry(LanguageModel model) : m_model(std::move(model)) {}  // NOLINT: implicit by design
  ModelEntry(ImageModel model) : m_model(std::move(model)) {}  // NOLINT
  ModelEntry(VideoModel model) : m_model(std::move(model)) {}  // NOLINT

  Kind kind() const { return static_cast<Kind>(m_model.index()); }
  bool is_language_model() const { return kind() == Kind::LanguageModel; }
  bool is_image_model() const { return kind() == Kind::ImageModel; }
  bool is_video_model() const { return kind() == Kind::VideoModel; }

  // The record of the variant, or null when the entry holds another kind.
  // Token counts and capability flags exist only on language models.
  LanguageModel* language() { return std::get_if<LanguageModel>(&m_model); }
  const LanguageModel* language() const { return std::get_if<LanguageModel>(&m_model); }
  ImageModel* image() { return std::get_if<ImageModel>(&m_model); }
  const ImageModel* image() const { return std::get_if<ImageModel>(&m_model); }
  VideoModel* video() { return std::get_if<VideoModel>(&m_model); }
  const VideoModel* video() const { return std::get_if<VideoModel>(&m_model); }

  // Fields every kind has.
  const xstd::SharedString& id() const;
  const xstd::SharedString& name() const;
  const std::optional<xstd::SharedString>& description() const;
  bool is_enabled() const;
  const std::vector<Modality>& input_modalities() const;
  const std::vector<Modality>& output_modalities() const;

  void set_description(std::optional<xstd::SharedString> description);
  void set_enabled(bool enabled);
  void set_input_modalities(std::vector<Modality> modalities);
  void set_output_modalities(std::vector<Modality> modalities);

  std::variant<LanguageModel, ImageModel, VideoModel>& variant() { return m_model; }
  const std::variant<LanguageModel, ImageModel, VideoModel>& variant() const { return m_model; }

  friend bool operator==(const ModelEntry&, const ModelEntry&) = default;
  // Log lines only: the variant name, then the record's debug form in parentheses.
  std::string debug() const;

 private:
  std::variant<LanguageModel, ImageModel, VideoModel> m_model;
};

// A language model with the given id and display name, no description, empty
// modality lists, both token counts 0 and every flag false.
LanguageModel language_model_new(std::string id, xstd::SharedString name);

// Moves every entry of `tail`, in order, to the end of `list`; `tail` ends empty.
void vec_append_model_entries(std::vector<ModelEntry>& list, std::vector<ModelEntry>&& tail);

// The bracketed diagnostic form of a modality list: "[Text, Image]".
std::string modalities_debug(const std::vector<Modality>& modalities);

}  // namespace ai::provider
