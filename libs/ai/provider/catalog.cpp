/*
 * Turns constant catalogue rows into model entries. catalog_entry in the header picks the language
 * or the media function by the row type, and both expand the modality bit sets through
 * modalities_from_bits. Names and descriptions point into the tables, so rows must have static
 * lifetime texts.
 */
#include "ai/provider/catalog.h"

namespace ai::provider {

// Each set bit adds one modality: 3 gives Text and Image, 0 gives an empty list. Bits outside the
// four are ignored.
std::vector<Modality> modalities_from_bits(std::uint8_t bits) {
  std::vector<Modality> out;
  if (bits & modality_bits::Text) out.push_back(Modality::Text);
  if (bits & modality_bits::Image) out.push_back(Modality::Image);
  if (bits & modality_bits::Audio) out.push_back(Modality::Audio);
  if (bits & modality_bits::Video) out.push_back(Modality::Video);
  return out;
}

ModelEntry language_entry_from_row(const LanguageModelRow& row) {
  // NOTE: only the id is allocated; names refer to the constant tables so
  // that copies of entries never copy text.
  LanguageModel model = language_model_new(std::string(row.id), xstd::SharedString::from_static(row.name));
  model.max_token_count = row.max_token_count;
  model.is_reasoning_supported = row.is_reasoning_supported;
  model.is_web_search_supported = row.is_web_search_supported;
  model.input_modalities = modalities_from_bits(row.input);
  model.output_modalities = modalities_from_bits(row.output);
  return model;
}

ModelEntry media_entry_from_row(const MediaModelRow& row, MediaKind kind) {
  xstd::SharedString id(std::string(row.id));
  auto name = xstd::SharedString::from_static(row.name);
  std::optional<xstd::SharedString> description;
  // An empty text in the row means no description, so the entry keeps nullopt and not an empty
  // string.
  if (!row.description.empty()) description = xstd::SharedString::from_static(row.description);
  if (kind == MediaKind::Image) {
    ImageModel model;
    model.id = std::move(id);
    model.name = std::move(name);
    model.description = std::move(description);
    model.input_modalities = modalities_from_bits(row.input);
    model.output_modalities = modalities_from_bits(row.output);
    return model;
  }
  // Every kind other than Image ends up here, so a new MediaKind would need its own branch above.
  VideoModel model;
  model.id = std::move(id);
  model.name = std::move(name);
  model.description = std::move(description);
  model.input_modalities = modalities_from_bits(row.input);
  model.output_modalities = modalities_from_bits(row.output);
  return model;
}

}  // namespace ai::provider
