/*
 * Turns a wanted family or character into a fontconfig pattern, ranks fonts against it and reads a
 * font's properties back out. A pattern from family_query or character_query can be passed to
 * sort_fonts, and the fonts in the resulting set inspected with has_family, has_character,
 * is_colour and describe. generic_family and prefers_subpixel build their own query and take the
 * single best match instead. No state is kept here: load_fontconfig makes the configuration, and
 * callers pass it in.
 */
#include "loom-linux/text/fontconfig_fonts.h"

#include <algorithm>
#include <cmath>

namespace loom_linux::text {

namespace {
const FcChar8* fc_text(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

int slant_of(loom::text::FontStyle style) {
  switch (style) {
    case loom::text::FontStyle::Normal:
      return FC_SLANT_ROMAN;
    case loom::text::FontStyle::Italic:
      return FC_SLANT_ITALIC;
    case loom::text::FontStyle::Oblique:
      return FC_SLANT_OBLIQUE;
  }
  return FC_SLANT_ROMAN;
}

// Any slant other than the two exact constants, in-between values included, reads as Normal.
loom::text::FontStyle style_of(int slant) {
  if (slant == FC_SLANT_ITALIC) return loom::text::FontStyle::Italic;
  if (slant == FC_SLANT_OBLIQUE) return loom::text::FontStyle::Oblique;
  return loom::text::FontStyle::Normal;
}

// Family names compare as fontconfig compares them: case and blanks ignored.
bool same_family(std::string_view a, std::string_view b) {
  // Yields the next non-blank byte in lower case, or -1 at the end. The unsigned cast keeps
  // non-ASCII bytes from turning negative and passing for the end. "Noto Sans" and "notosans"
  // therefore compare equal, while "Noto" differs from "Noto Sans" where one side gives -1 and the
  // other 's'.
  auto next = [](std::string_view text, std::size_t& at) -> int {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) return -1;
    char c = text[at++];
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c);
  };
  std::size_t i = 0, j = 0;
  for (;;) {
    int x = next(a, i), y = next(b, j);
    if (x != y) return false;
    if (x < 0) return true;
  }
}

// The configuration's rules run first, so that the defaults fill in only what those rules left
// unset.
void substitute(FcConfig* config, FcPattern* pattern) {
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
}
}  // namespace

xstd::Result<FcConfigPtr> load_fontconfig(const std::optional<std::string>& file) {
  if (!file) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return xstd::error("Failed to load the fontconfig configuration");
    return FcConfigPtr(config);
  }
  FcConfigPtr config(FcConfigCreate());
  if (!config || !FcConfigParseAndLoad(config.get(), fc_text(file->c_str()), FcTrue))
    return xstd::error("Failed to load the fontconfig configuration " + *file);
  // Parsing only records the font directories; without this scan the configuration would have no
  // fonts to list.
  if (!FcConfigBuildFonts(config.get())) return xstd::error("Failed to scan the fonts of " + *file);
  return config;
}

FcPatternPtr family_query(FcConfig* config, std::string_view family, loom::text::FontWeight weight,
                          loom::text::FontStyle style) {
  FcPatternPtr pattern(FcPatternCreate());
  // A string_view need not end in a null byte, so the name is copied first. The pattern keeps its
  // own copy.
  std::string name(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(name.c_str()));
  // NOTE: a NaN weight asks for the regular weight, as a NaN integer would.
  double opentype = std::isnan(weight.value) ? 400.0 : std::clamp(static_cast<double>(weight.value), 1.0, 1000.0);
  // Fontconfig has its own weight scale: OpenType 400 becomes 80 and 700 becomes 200. Out-of-range
  // weights were clamped above, so 0 is asked for as 1 and 1200 as 1000.
  FcPatternAddDouble(pattern.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(opentype));
  FcPatternAddInteger(pattern.get(), FC_SLANT, slant_of(style));
  substitute(config, pattern.get());
  return pattern;
}

FcPatternPtr character_query(FcConfig* config, std::string_view family, char32_t character, bool colour) {
  FcPatternPtr pattern(FcPatternCreate());
  std::string name(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(name.c_str()));
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, character);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset);
  // The pattern holds its own reference to the set, so only ours is dropped here.
  FcCharSetDestroy(charset);
  // Without `colour` the property is left out rather than set to false, so colour fonts are not
  // ruled out.
  if (colour) FcPatternAddBool(pattern.get(), FC_COLOR, FcTrue);
  substitute(config, pattern.get());
  return pattern;
}

FcFontSetPtr sort_fonts(FcConfig* config, FcFontSet* set, FcPattern* query) {
  if (!set || set->nfont == 0) return nullptr;
  FcResult result = FcResultMatch;
  FcFontSet* sets[] = {set};
  // FcFalse turns trimming off: fonts that add no new characters to those before them stay in the
  // list.
  return FcFontSetPtr(FcFontSetSort(config, sets, 1, query, FcFalse, nullptr, &result));
}

bool has_family(FcPattern* font, std::string_view family) {
  FcChar8* name = nullptr;
  // A font may carry several family names, such as localised ones; the loop ends at the first
  // index without a value. `name` points into the pattern and must not be freed.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (same_family(reinterpret_cast<const char*>(name), family)) return true;
  }
  return false;
}

bool has_character(FcPattern* font, char32_t character) {
  FcCharSet* charset = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, character);
}

bool is_colour(FcPattern* font) {
  FcBool colour = FcFalse;
  return FcPatternGetBool(font, FC_COLOR, 0, &colour) == FcResultMatch && colour;
}

std::optional<CandidateFace> describe(FcPattern* font) {
  FcChar8* file = nullptr;
  // A font without a file cannot be opened, so it gives no candidate. Any other property that
  // cannot be read leaves the default in CandidateFace.
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  CandidateFace face;
  face.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch) face.family = reinterpret_cast<const char*>(family);
  double weight = 0;
  if (FcPatternGetDouble(font, FC_WEIGHT, 0, &weight) == FcResultMatch)
    face.weight = {static_cast<float>(FcWeightToOpenTypeDouble(weight))};
  int slant = FC_SLANT_ROMAN;
  if (FcPatternGetInteger(font, FC_SLANT, 0, &slant) == FcResultMatch) face.style = style_of(slant);
  return face;
}

std::optional<std::string> generic_family(FcConfig* config, std::string_view generic) {
  auto query = family_query(config, generic, {}, loom::text::FontStyle::Normal);
  FcResult result = FcResultMatch;
  // The best match is the nearest font, not necessarily one of the requested family, so an unknown
  // name can still yield a family.
  FcPatternPtr match(FcFontMatch(config, query.get(), &result));
  FcChar8* family = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) return std::nullopt;
  // Copied because `family` points into `match`, which is released on return.
  return std::string(reinterpret_cast<const char*>(family));
}

bool prefers_subpixel(FcConfig* config) {
  auto query = family_query(config, "sans-serif", {}, loom::text::FontStyle::Normal);
  FcResult result = FcResultMatch;
  FcPatternPtr match(FcFontMatch(config, query.get(), &result));
  int rgba = FC_RGBA_UNKNOWN;
  // The match also carries properties from the query, which is how a configured subpixel order
  // arrives here. Unknown and none both give false.
  if (!match || FcPatternGetInteger(match.get(), FC_RGBA, 0, &rgba) != FcResultMatch) return false;
  return rgba == FC_RGBA_RGB || rgba == FC_RGBA_BGR || rgba == FC_RGBA_VRGB || rgba == FC_RGBA_VBGR;
}

}  // namespace loom_linux::text
