#pragma once
// The fontconfig side of font lookup: owned configurations, patterns and
// font sets, the query pattern of a family, weight and style, the sorted
// candidates of a query, and what a candidate says of itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "loom/text/font.h"
#include "xstd/result.h"

namespace loom_linux::text {

struct FcConfigRelease {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternRelease {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FcFontSetRelease {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigRelease>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternRelease>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetRelease>;

// The system's configuration, or the one in `file` with the fonts it names
// scanned.
xstd::Result<FcConfigPtr> load_fontconfig(const std::optional<std::string>& file);

// A query for one family, with the configuration's substitutions applied.
FcPatternPtr family_query(FcConfig* config, std::string_view family, loom::text::FontWeight weight,
                          loom::text::FontStyle style);
// A query for any font that has `character`, near `family`; a colour font
// when `colour`.
FcPatternPtr character_query(FcConfig* config, std::string_view family, char32_t character, bool colour);

// Every font of `set` ordered by closeness to `query`; null for an empty set.
FcFontSetPtr sort_fonts(FcConfig* config, FcFontSet* set, FcPattern* query);

// The candidate's family names include `family` (case and blanks ignored).
bool has_family(FcPattern* font, std::string_view family);
bool has_character(FcPattern* font, char32_t character);
bool is_colour(FcPattern* font);

struct CandidateFace {
  std::string file;
  long index { 0 };
  std::string family;  // the first family name
  loom::text::FontWeight weight {};
  loom::text::FontStyle style { loom::text::FontStyle::Normal };
};
std::optional<CandidateFace> describe(FcPattern* font);

// The family of the best match for a generic name such as "sans-serif".
std::optional<std::string> generic_family(FcConfig* config, std::string_view generic);
// The subpixel order the configuration asks for, when it asks for one.
bool prefers_subpixel(FcConfig* config);

}  // namespace loom_linux::text
