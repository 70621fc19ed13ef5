/*
 * Implements the model records' debug texts and the accessors that let callers treat a ModelEntry
 * alike whatever kind it holds. The shared getters and setters go through visit_common, which
 * applies one generic lambda to the record held in the variant. The debug texts are built from the
 * inside out: modality names, then lists, then the record, then the entry's wrapper.
 */
#include "ai/provider/model_entry.h"

#include <fmt/format.h>

namespace ai::provider {

namespace {

std::string optional_debug(const std::optional<xstd::SharedString>& text) {
  return text ? fmt::format("Some({})", text->debug()) : std::string("None");
}

// Image and video records have the same fields in the same order, so one format serves both and
// only the record name differs. Doubled braces in the format string print as single ones.
std::string media_model_debug(std::string_view record, const xstd::SharedString& id, const xstd::SharedString& name,
                               const std::optional<xstd::SharedString>& description, bool is_enabled,
                               const std::vector<Modality>& input, const std::vector<Modality>& output) {
  return fmt::format(
      "{} {{ id: {}, name: {}, description: {}, is_enabled: {}, input_modalities: {}, output_modalities: {} }}", record,
      id.debug(), name.debug(), optional_debug(description), is_enabled, modalities_debug(input),
      modalities_debug(output));
}

// Both decltype(auto) returns pass on exactly what `f` returns. With plain auto a reference would
// decay to a copy, and the getters below would return references to a temporary. `auto&` also
// takes a const variant, so const getters and setters share this helper.
template <class F>
decltype(auto) visit_common(F&& f, auto& variant) {
  return std::visit([&](auto& model) -> decltype(auto) { return f(model); }, variant);
}

}  // namespace

std::string_view modality_name(Modality modality) {
  switch (modality) {
    case Modality::Text: return "Text";
    case Modality::Image: return "Image";
    case Modality::Audio: return "Audio";
    case Modality::Video: return "Video";
  }
  // Reached only by a value outside the enumerators, such as one cast from a larger integer. The
  // switch has no default, so compilers can warn when a new modality is not handled.
  return "Unknown";
}

std::string modalities_debug(const std::vector<Modality>& modalities) {
  std::string out = "[";
  for (std::size_t i = 0; i < modalities.size(); ++i) {
    // The separator goes before each item but the first, so an empty list gives "[]" and one item
    // gives "[Text]".
    if (i > 0) out += ", ";
    out += modality_name(modalities[i]);
  }
  out += "]";
  return out;
}

// Fields follow the declaration order of the struct, which puts is_enabled last here but ahead of
// the modality lists in the image and video records.
std::string LanguageModel::debug() const {
  return fmt::format(
      "LanguageModel {{ id: {}, name: {}, description: {}, max_token_count: {}, max_output_token_count: {}, "
      "input_modalities: {}, output_modalities: {}, is_reasoning_supported: {}, is_web_search_supported: {}, "
      "is_top_k_supported: {}, is_enabled: {} }}",
      id.debug(), name.debug(), optional_debug(description), max_token_count, max_output_token_count,
      modalities_debug(input_modalities), modalities_debug(output_modalities), is_reasoning_supported,
      is_web_search_supported, is_top_k_supported, is_enabled);
}

std::string ImageModel::debug() const {
  return media_model_debug("ImageModel", id, name, description, is_enabled, input_modalities, output_modalities);
}

std::string VideoModel::debug() const {
  return media_model_debug("VideoModel", id, name, description, is_enabled, input_modalities, output_modalities);
}

// The lambda spells out its reference return type; without it the id would be returned by value.
// The reference points into this entry and is good only while the entry lives and keeps its
// current record.
const xstd::SharedString& ModelEntry::id() const {
  return visit_common([](const auto& m) -> const xstd::SharedString& { return m.id; }, m_model);
}

const xstd::SharedString& ModelEntry::name() const {
  return visit_common([](const auto& m) -> const xstd::SharedString& { return m.name; }, m_model);
}

const std::optional<xstd::SharedString>& ModelEntry::description() const {
  return visit_common([](const auto& m) -> const std::optional<xstd::SharedString>& { return m.description; },
                      m_model);
}

bool ModelEntry::is_enabled() const {
  return visit_common([](const auto& m) { return m.is_enabled; }, m_model);
}

const std::vector<Modality>& ModelEntry::input_modalities() const {
  return visit_common([](const auto& m) -> const std::vector<Modality>& { return m.input_modalities; }, m_model);
}

const std::vector<Modality>& ModelEntry::output_modalities() const {
  return visit_common([](const auto& m) -> const std::vector<Modality>& { return m.output_modalities; }, m_model);
}

void ModelEntry::set_description(std::optional<xstd::SharedString> description) {
  // The visitor runs once, for the one record held, so moving out of the captured parameter is
  // sound. Passing nullopt clears the description.
  visit_common([&](auto& m) { m.description = std::move(description); }, m_model);
}

void ModelEntry::set_enabled(bool enabled) {
  visit_common([&](auto& m) { m.is_enabled = enabled; }, m_model);
}

void ModelEntry::set_input_modalities(std::vector<Modality> modalities) {
  visit_common([&](auto& m) { m.input_modalities = std::move(modalities); }, m_model);
}

void ModelEntry::set_output_modalities(std::vector<Modality> modalities) {
  visit_common([&](auto& m) { m.output_modalities = std::move(modalities); }, m_model);
}

std::string ModelEntry::debug() const {
  // kind() is the variant's index cast to the enum, so the enumerators must keep the order of the
  // variant's alternatives. If the two drift apart, the pointer fetched in a case would be null
  // and is dereferenced unchecked.
  switch (kind()) {
    case Kind::LanguageModel: return fmt::format("LanguageModel({})", language()->debug());
    case Kind::ImageModel: return fmt::format("ImageModel({})", image()->debug());
    case Kind::VideoModel: return fmt::format("VideoModel({})", video()->debug());
  }
  return {};
}

// Sets just the two names; the rest comes from the member initializers, so a caller must enable
// the model and fill its modalities itself.
LanguageModel language_model_new(std::string id, xstd::SharedString name) {
  LanguageModel model;
  model.id = xstd::SharedString(std::move(id));
  model.name = std::move(name);
  return model;
}

void vec_append_model_entries(std::vector<ModelEntry>& list, std::vector<ModelEntry>&& tail) {
  // Makes room once for both lists, so the loop does not reallocate: 3 entries plus a tail of 2
  // reserve 5. `tail` must be a different vector from `list`, since it is emptied at the end.
  list.reserve(list.size() + tail.size());
  for (auto& entry : tail) list.push_back(std::move(entry));
  // The moved-from entries still count as elements until they are cleared; shrink_to_fit then asks
  // for the storage back, which the library may decline.
  tail.clear();
  tail.shrink_to_fit();
}

}  // namespace ai::provider
