/*
 * Builds the shared lists inside a Font and turns a Font into debug text and a hash. Feature and
 * fallback lists are immutable once built, so copies of a Font share them by pointer.
 */
#include "loom/text/font.h"
#include "xstd/hash.h"

#include <fmt/format.h>

#include <cmath>

namespace loom::text {

namespace {
// One list for the whole process, so fonts without features need no allocation and compare equal
// by pointer alone.
const std::shared_ptr<const std::vector<FontFeatures::Entry>>& empty_features() {
  static const auto empty = std::make_shared<const std::vector<FontFeatures::Entry>>();
  return empty;
}

}  // namespace

FontFeatures::FontFeatures() : m_entries(empty_features()) {}

// An empty vector is swapped for the shared empty list; m_entries is never null here, which
// entries() relies on.
FontFeatures::FontFeatures(std::vector<Entry> entries)
    : m_entries(entries.empty() ? empty_features() : std::make_shared<const std::vector<Entry>>(std::move(entries))) {}

FontFallbacks::FontFallbacks(std::vector<xstd::SharedString> families)
    : m_families(std::make_shared<const std::vector<xstd::SharedString>>(std::move(families))) {}

std::string_view font_style_name(FontStyle style) {
  switch (style) {
    case FontStyle::Normal:
      return "Normal";
    case FontStyle::Italic:
      return "Italic";
    case FontStyle::Oblique:
      return "Oblique";
  }
  // Reached only by a value outside the enumerators.
  return "Normal";
}

std::string Font::debug() const {
  std::string features_text = "[";
  for (std::size_t i = 0; i < features.entries().size(); ++i) {
    const auto& [tag, value] = features.entries()[i];
    if (i > 0) features_text += ", ";
    features_text += fmt::format("({}, {})", xstd::debug_quote(tag), value);
  }
  features_text += "]";
  std::string fallbacks_text = "None";
  if (fallbacks) {
    fallbacks_text = "Some([";
    for (std::size_t i = 0; i < fallbacks->families().size(); ++i) {
      if (i > 0) fallbacks_text += ", ";
      fallbacks_text += fallbacks->families()[i].debug();
    }
    fallbacks_text += "])";
  }
  // Whole weights print with ".0", as a float's debug form does.
  std::string weight_text = fmt::format("{}", weight.value);
  // 400 prints as "400" and becomes "400.0"; "450.5" and "1e+20" already read as floats, and
  // infinities and NaN are left alone.
  if (std::isfinite(weight.value) && weight_text.find_first_of(".e") == std::string::npos) weight_text += ".0";
  return fmt::format("Font {{ family: {}, features: {}, fallbacks: {}, weight: {}, style: {} }}", family.debug(),
                     features_text, fallbacks_text, weight_text, font_style_name(style));
}

std::size_t hash_font(const Font& font) {
  // NOTE: fallbacks are left out of the hash; equality still compares them.
  std::size_t seed = std::hash<xstd::SharedString> {}(font.family);
  // Order counts: the same features listed differently make a different key, as they do in
  // equality.
  for (const auto& [tag, value] : font.features.entries()) {
    xstd::hash_combine(seed, std::hash<std::string> {}(tag));
    xstd::hash_combine(seed, value);
  }
  xstd::hash_combine(seed, std::hash<float> {}(font.weight.value));
  xstd::hash_combine(seed, static_cast<std::size_t>(font.style));
  return seed;
}

}  // namespace loom::text
