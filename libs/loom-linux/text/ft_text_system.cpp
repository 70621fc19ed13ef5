/*
 * Resolves font requests to small ids and answers metric, glyph and raster questions about those
 * ids. font_id looks in font_map first; on a miss find_font picks a fontconfig face, open_face
 * opens or reuses it, and add_font appends an entry to `fonts`, whose index is the id. Fallback
 * lookup for missing characters ends in the same list, so ids from both paths work alike. Queries
 * hold the state lock shared, while resolving and adding fonts change the maps and need it
 * exclusively. ui_font_family and `subpixel` are read without the lock, because create sets them
 * before the object can be shared.
 */
#include "loom-linux/text/ft_text_system.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <fmt/format.h>
#include <hb-ot.h>

#include "loom-linux/text/ft_text_system_state.h"
// After ft2build.h, which the state brings.
#include <fontconfig/fcfreetype.h>
#include <freetype/ftlcdfil.h>
#include <freetype/tttables.h>

#include "loom-linux/text/glyph_raster.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom_linux::text {

using loom::text::Font;
using loom::text::FontId;
using loom::text::GlyphId;

namespace {
constexpr const char* kTextSystemLog = "loom_linux::text::ft_text_system";
// add_fonts writes this in front of an index to name in-memory data, and open_face parses the
// index back, so both must agree on it.
constexpr std::string_view kMemoryPrefix = "memory:";

// A 0 for another tag, such as "kern", is not caught here and goes to HarfBuzz as an ordinary
// entry.
bool switches_off(const loom::text::FontFeatures::Entry& entry) {
  return entry.second == 0 && (entry.first == "liga" || entry.first == "clig" || entry.first == "calt");
}

// Exactly four bytes make a HarfBuzz tag. A longer tag is cut to its first four; a shorter one
// stops the program, since the indexing would run past its end. The global range applies the
// feature to the whole shaped buffer.
hb_feature_t feature(std::string_view tag, std::uint32_t value) {
  if (tag.size() < 4) xstd::panic("font feature tag shorter than four bytes: " + std::string(tag));
  return hb_feature_t {HB_TAG(tag[0], tag[1], tag[2], tag[3]), value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
}
}  // namespace

// The three ligature features are written last, after the loop has seen every entry. For example
// {"liga": 0, "ss01": 1} gives ss01=1, liga=0, clig=1, calt=1.
std::vector<hb_feature_t> shaping_features(const loom::text::FontFeatures& features) {
  std::vector<hb_feature_t> result;
  if (features.empty()) return result;
  bool liga = true, clig = true, calt = true;
  for (const auto& entry : features.entries()) {
    if (switches_off(entry)) {
      (entry.first == "liga" ? liga : entry.first == "clig" ? clig : calt) = false;
      continue;
    }
    result.push_back(feature(entry.first, entry.second));
  }
  result.push_back(feature("liga", liga ? 1 : 0));
  result.push_back(feature("clig", clig ? 1 : 0));
  result.push_back(feature("calt", calt ? 1 : 0));
  return result;
}

// The result views a literal or one of the arguments, so it lives no longer than they do;
// find_font copies it at once. Names are compared exactly, case included, and the result is not
// resolved a second time.
std::string_view resolve_family_alias(std::string_view family, std::string_view ui_font_family) {
  if (family == ".SystemUIFont") return ui_font_family;
  if (family == ".QuorvelSans" || family == "Quorvel Plex Sans") return "IBM Plex Sans";
  // NOTE: the bundled monospace; Lilex, the code font, is not packaged.
  if (family == ".QuorvelMono" || family == "Quorvel Plex Mono" || family == "Lilex") return "IBM Plex Mono";
  return family;
}

// open_faces and face_map are both keyed by this string, so one file and index must give the same
// text each time. The first face of the third added data is "memory:2#0".
std::string face_key_of(const CandidateFace& candidate) { return fmt::format("{}#{}", candidate.file, candidate.index); }

// ---- the font state ----

const FontInfo& FtTextSystem::State::info(FontId id) const {
  // An id is a plain index, so this catches values past the end of the list, but not an id of
  // another text system that happens to be in range.
  if (id.value >= fonts.size()) xstd::panic(fmt::format("unknown font id {}", id.value));
  return fonts[id.value];
}

// Keeps one FtFace for each file and index, so fonts that differ only in features or fallbacks
// share it, along with its raster lock.
xstd::Result<std::shared_ptr<FtFace>> FtTextSystem::State::open_face(const CandidateFace& candidate) {
  auto key = face_key_of(candidate);
  if (auto open = open_faces.find(key); open != open_faces.end()) return open->second;
  xstd::Result<std::shared_ptr<FtFace>> face = xstd::error("unopened");
  if (candidate.file.starts_with(kMemoryPrefix)) {
    // The digits after the prefix index custom_data: "memory:2" gives 2.
    std::size_t index = std::stoul(candidate.file.substr(kMemoryPrefix.size()));
    if (index >= custom_data.size()) return xstd::error("Unknown added font " + candidate.file);
    const auto& data = custom_data[index];
    // FreeType reads a memory face from the given bytes for as long as the face is open, so the
    // handle that keeps them alive goes along.
    face = FtFace::open(library.get(), data.bytes(), data.keep_alive(), candidate.index);
  } else {
    face = FtFace::open_file(library.get(), candidate.file, candidate.index);
  }
  // Failures are not remembered, so a later request tries the file again.
  if (face) open_faces.emplace(key, *face);
  return face;
}

FontId FtTextSystem::State::add_font(std::shared_ptr<FtFace> face, std::string face_key, std::vector<hb_feature_t> features,
                                     std::string family, std::vector<std::string> fallbacks) {
  // The id has to be taken before the push, while the size is still the index of the new entry.
  FontId id {static_cast<std::uint32_t>(fonts.size())};
  // A later font on the same face overwrites the earlier id here, so register_fallback_face gets
  // the font added last, with that entry's features. The write must also come before face_key is
  // moved away.
  face_map[face_key] = id;
  fonts.push_back({std::move(face), std::move(face_key), std::move(features), std::move(family), std::move(fallbacks)});
  return id;
}

// Tries added fonts, then the system's, and takes the first sorted candidate that has the family,
// can be described and opens. Each success appends a new entry, so callers look in font_map first
// and store the id there afterwards; otherwise one request would collect several ids.
std::optional<FontId> FtTextSystem::State::find_font(const Font& font) {
  std::string family(resolve_family_alias(font.family.view(), ui_font_family));
  auto query = family_query(config.get(), family, font.weight, font.style);
  FcFontSet* sources[] = {custom_fonts.get(), FcConfigGetFonts(config.get(), FcSetSystem)};
  for (FcFontSet* source : sources) {
    auto sorted = sort_fonts(config.get(), source, query.get());
    if (!sorted) continue;
    for (int i = 0; i < sorted->nfont; ++i) {
      // NOTE: fontconfig always answers; only the family asked for counts.
      if (!has_family(sorted->fonts[i], family)) continue;
      auto candidate = describe(sorted->fonts[i]);
      if (!candidate) continue;
      auto face = open_face(*candidate);
      if (!face) {
        // One unreadable file does not fail the request: the next candidate in the order gets its
        // turn.
        XLOG_ERROR(kTextSystemLog, "{}: {}", face_key_of(*candidate), face.error().display_chain());
        continue;
      }
      std::vector<std::string> fallbacks;
      if (font.fallbacks) {
        for (const auto& name : font.fallbacks->families()) fallbacks.push_back(name.into_string());
      }
      // The family stored is the one after aliasing, which is what family_of reports and what the
      // character search in fallback_for starts from.
      return add_font(std::move(*face), face_key_of(*candidate), shaping_features(font.features), family,
                      std::move(fallbacks));
    }
  }
  return std::nullopt;
}

// Existing ids keep their meaning, because `fonts`, font_map and open_faces are left alone. If
// loading fails, the old configuration stays in use.
void FtTextSystem::State::refresh_system_fonts() {
  auto fresh = load_fontconfig(fontconfig_file);
  if (!fresh) {
    XLOG_ERROR(kTextSystemLog, "{}", fresh.error().display_chain());
    return;
  }
  // The system font set belongs to the configuration and goes with the old one, so a set pointer
  // must not be held across this call. find_font fetches it afresh each time it runs.
  config = std::move(*fresh);
}

// Looks for an existing id by face key, then by family, weight and style, and opens the face if
// both miss. This way many characters missing from one font can share a single fallback id.
std::optional<FontId> FtTextSystem::State::register_fallback_face(FcPattern* font) {
  auto candidate = describe(font);
  if (!candidate) return std::nullopt;
  auto key = face_key_of(*candidate);
  if (auto known = face_map.find(key); known != face_map.end()) return known->second;
  Font fallback_font {.family = xstd::SharedString(candidate->family), .weight = candidate->weight, .style = candidate->style};
  if (auto known = font_map.find(fallback_font); known != font_map.end()) {
    // Recording the key lets the next lookup of this face stop at the face_map test above.
    face_map[key] = known->second;
    return known->second;
  }
  auto face = open_face(*candidate);
  if (!face) {
    XLOG_ERROR(kTextSystemLog, "Failed to create font: {}", face.error().display_chain());
    return std::nullopt;
  }
  auto id = add_font(std::move(*face), key, {}, candidate->family, {});
  // A later font_id request that equals this plain description gets the same id instead of a
  // second entry.
  font_map.emplace(std::move(fallback_font), id);
  XLOG_DEBUG(kTextSystemLog, "fallback font registered, family={}, font_id={}", candidate->family, id.value);
  return id;
}

std::optional<FontId> FtTextSystem::State::fallback_for(FontId first, char32_t character, bool colour) {
  // Font id in the high 32 bits, colour in bit 31, character below it. Characters end at 0x10FFFF,
  // so they cannot reach bit 31. Font 2 with U+1F600 in colour gives 0x000000028001F600.
  std::uint64_t key = (static_cast<std::uint64_t>(first.value) << 32) | (colour ? 1u << 31 : 0u) | character;
  if (auto cached = fallback_cache.find(key); cached != fallback_cache.end()) return cached->second;
  std::optional<FontId> found;
  // The font's own fallback families first, each at the regular weight.
  std::vector<std::string> families = info(first).fallbacks;
  for (const auto& family : families) {
    Font fallback_font {.family = xstd::SharedString(family)};
    std::optional<FontId> id;
    if (auto known = font_map.find(fallback_font); known != font_map.end()) {
      id = known->second;
    } else if ((id = find_font(fallback_font))) {
      // Stored so that the next character tried against this family finds the id and does not add
      // the font again.
      font_map.emplace(fallback_font, *id);
    }
    // Finding the family is not enough: its face must map the character, and be a colour face when
    // colour is wanted. Otherwise the next family is tried.
    hb_codepoint_t glyph = 0;
    if (id && (!colour || info(*id).face->is_colour_font()) &&
        hb_font_get_nominal_glyph(info(*id).face->hb_font(), character, &glyph)) {
      found = id;
      break;
    }
  }
  // Then whatever face has the character, added fonts before the system's.
  if (!found) {
    auto query = character_query(config.get(), info(first).family, character, colour);
    FcFontSet* sources[] = {custom_fonts.get(), FcConfigGetFonts(config.get(), FcSetSystem)};
    for (FcFontSet* source : sources) {
      if (!source || source->nfont == 0) continue;
      FcResult result = FcResultMatch;
      // Fontconfig returns its nearest pattern even when that one lacks the character, hence the
      // tests that follow. The match is a new pattern, which the pointer releases.
      FcPatternPtr match(FcFontSetMatch(config.get(), &source, 1, query.get(), &result));
      if (!match || !has_character(match.get(), character) || (colour && !is_colour(match.get()))) continue;
      // If the matched face cannot be registered, the loop goes on to the system's fonts.
      if ((found = register_fallback_face(match.get()))) break;
    }
  }
  // A miss is stored as well, so a character that no font has costs one search for each first
  // font, not one for each layout.
  fallback_cache.emplace(key, found);
  return found;
}

// ---- the text system ----

FtTextSystem::FtTextSystem(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// State.
FtTextSystem::~FtTextSystem() = default;

// Fills the State completely before the text system exists, so no lock is needed here. A failure
// on the way returns an error and the unique_ptr releases what was made so far.
xstd::Result<std::shared_ptr<FtTextSystem>> FtTextSystem::create(FtTextSystemOptions options) {
  auto state = std::make_unique<State>();
  FT_Library library = nullptr;
  if (auto error = FT_Init_FreeType(&library))
    return xstd::error("Failed to start FreeType: " + freetype_error_text(error)).with_context("Error creating FtTextSystem");
  // Owned from here on, so the error return below releases it. State declares the library first
  // and therefore destroys it last, after the faces it holds; FreeType must not be shut down
  // before them.
  state->library.reset(library);
  // NOTE: without a filter subpixel glyphs show colour fringes; a FreeType
  // built without subpixel rendering refuses it and renders without.
  FT_Library_SetLcdFilter(library, FT_LCD_FILTER_DEFAULT);
  auto config = load_fontconfig(options.fontconfig_file);
  if (!config) return std::move(config).error().with_context("Error creating FtTextSystem");
  state->config = std::move(*config);
  // Kept for refresh_system_fonts, which has to read the same configuration again. It is moved
  // only after load_fontconfig above has used it.
  state->fontconfig_file = std::move(options.fontconfig_file);
  state->custom_fonts.reset(FcFontSetCreate());
  // The literal is a name to ask for when fontconfig has no sans-serif answer; nothing here checks
  // that it is installed.
  state->ui_font_family = generic_family(state->config.get(), "sans-serif").value_or("DejaVu Sans");
  XLOG_DEBUG(kTextSystemLog, "Use {} as UI font", state->ui_font_family);
  state->subpixel = prefers_subpixel(state->config.get());
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<FtTextSystem>(new FtTextSystem(std::move(state)));
}

const std::string& FtTextSystem::ui_font_family() const { return m_state->ui_font_family; }

// Stops at the first data that fails to load: data before it in the list stays registered, and
// data after it is not looked at.
xstd::Result<void> FtTextSystem::add_fonts(std::vector<loom::text::FontData> fonts) {
  loom::ExclusiveGuard guard(m_state->lock);
  for (auto& data : fonts) {
    auto bytes = data.bytes();
    // Compares address and length, not contents, which is cheap even for large fonts.
    const bool known = std::any_of(m_state->custom_data.begin(), m_state->custom_data.end(), [&](const auto& added) {
      return added.bytes().data() == bytes.data() && added.bytes().size() == bytes.size();
    });
    if (known) continue;
    // The first face is opened to learn how many faces the data holds, and also serves as face 0
    // in the loop.
    FT_Face probe = nullptr;
    if (auto error = FT_New_Memory_Face(m_state->library.get(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &probe))
      return xstd::error("Failed to load font: " + freetype_error_text(error));
    // The index is fixed before the data is pushed at the end of the loop body; the exclusive lock
    // keeps the two in step. The patterns carry this name, which is how open_face later finds the
    // bytes.
    std::size_t index = m_state->custom_data.size();
    std::string file = fmt::format("{}{}", kMemoryPrefix, index);
    long face_count = probe->num_faces;
    for (long face_index = 0; face_index < face_count; ++face_index) {
      FT_Face face = probe;
      // In a collection, a later face that does not open is skipped and the others are still
      // registered.
      if (face_index > 0 &&
          FT_New_Memory_Face(m_state->library.get(), bytes.data(), static_cast<FT_Long>(bytes.size()), face_index, &face) != 0)
        continue;
      if (FcPattern* pattern = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(file.c_str()),
                                                   static_cast<unsigned>(face_index), nullptr)) {
        // The font set takes ownership of the pattern, so it is not destroyed here.
        FcFontSetAdd(m_state->custom_fonts.get(), pattern);
      }
      if (face != probe) FT_Done_Face(face);
    }
    // Closed after the loop because face 0 borrows it. The face used for drawing is opened
    // separately, by open_face.
    FT_Done_Face(probe);
    m_state->custom_data.push_back(std::move(data));
  }
  return xstd::ok();
}

std::size_t FtTextSystem::added_font_data() {
  loom::SharedGuard guard(m_state->lock);
  return m_state->custom_data.size();
}

std::vector<std::string> FtTextSystem::all_font_names() {
  loom::SharedGuard guard(m_state->lock);
  std::vector<std::string> names;
  FcFontSet* sources[] = {FcConfigGetFonts(m_state->config.get(), FcSetSystem), m_state->custom_fonts.get()};
  for (FcFontSet* source : sources) {
    if (!source) continue;
    std::unordered_set<std::string> seen;
    // Takes the first family name of each pattern, so the weights and styles of one family in a
    // source give one name.
    for (int i = 0; i < source->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(source->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
      std::string name(reinterpret_cast<const char*>(family));
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
  }
  return names;
}

// A known font is answered under the upgradable lock, without taking the exclusive one. No guard
// object is used, so each return has to release the lock in the mode it is then held.
xstd::Result<FontId> FtTextSystem::font_id(const Font& font) {
  auto& state = *m_state;
  state.lock.lock_upgradable();
  if (auto known = state.font_map.find(font); known != state.font_map.end()) {
    FontId id = known->second;
    state.lock.unlock_upgradable();
    return id;
  }
  // font_map is not searched again after this, which relies on the upgrade letting no other writer
  // in between.
  state.lock.upgrade();
  auto found = state.find_font(font);
  if (!found) {
    // Fonts installed since the last scan.
    state.refresh_system_fonts();
    found = state.find_font(font);
  }
  // A failed request is not stored, so asking again searches and rescans again, and finds a font
  // installed in the meantime.
  if (found) state.font_map.insert_or_assign(font, *found);
  state.lock.unlock();
  if (!found) return xstd::error("Failed to select font: " + font.debug());
  return *found;
}

loom::text::FontMetrics FtTextSystem::font_metrics(FontId font_id) {
  loom::SharedGuard guard(m_state->lock);
  // NOTE: these fields are fixed when FreeType opens the face; no face lock.
  FT_Face face = m_state->info(font_id).face->ft_face();
  loom::text::FontMetrics metrics;
  metrics.units_per_em = face->units_per_EM;
  metrics.ascent = face->ascender;
  metrics.descent = face->descender;
  // The descender is negative below the baseline. Ascender 900, descender -300 and height 1300
  // leave a gap of 100.
  metrics.line_gap = static_cast<float>(face->height - (face->ascender - face->descender));
  metrics.underline_position = face->underline_position;
  metrics.underline_thickness = face->underline_thickness;
  // The two heights exist from table version 2 on; FreeType marks a missing table with version
  // 0xffff.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version >= 2 && os2->version != 0xffff) {
    metrics.cap_height = os2->sCapHeight;
    metrics.x_height = os2->sxHeight;
  }
  // Older tables lack both: the tops of "H" and "x" serve.
  auto glyph_top = [&](char32_t character) {
    hb_codepoint_t glyph = 0;
    hb_glyph_extents_t extents {};
    hb_font_t* font = m_state->info(font_id).face->hb_font();
    if (!hb_font_get_nominal_glyph(font, character, &glyph) || !hb_font_get_glyph_extents(font, glyph, &extents)) return 0.0f;
    return static_cast<float>(extents.y_bearing);
  };
  // A recent table may also hold 0, and then the glyph is measured too. If the font lacks the
  // letter, the height stays 0.
  if (metrics.cap_height == 0) metrics.cap_height = glyph_top(U'H');
  if (metrics.x_height == 0) metrics.x_height = glyph_top(U'x');
  metrics.bounding_box_x = static_cast<float>(face->bbox.xMin);
  metrics.bounding_box_y = static_cast<float>(face->bbox.yMin);
  metrics.bounding_box_width = static_cast<float>(static_cast<std::int16_t>(face->bbox.xMax - face->bbox.xMin));
  metrics.bounding_box_height = static_cast<float>(static_cast<std::int16_t>(face->bbox.yMax - face->bbox.yMin));
  return metrics;
}

xstd::Result<loom::geometry::Bounds<float>> FtTextSystem::typographic_bounds(FontId font_id, GlyphId glyph_id) {
  loom::SharedGuard guard(m_state->lock);
  const auto& face = *m_state->info(font_id).face;
  // A y_bearing of 700 with height -710 gives bounds that start at -10 and are 710 high.
  hb_glyph_extents_t extents {};
  if (glyph_id.value >= face.glyph_count() || !hb_font_get_glyph_extents(face.hb_font(), glyph_id.value, &extents))
    return xstd::error(fmt::format("No glyph {} in font {}", glyph_id.value, font_id.value));
  // HarfBuzz gives the top and a downward height; the bounds start at the bottom.
  return loom::geometry::Bounds<float> {
      {static_cast<float>(extents.x_bearing), static_cast<float>(extents.y_bearing + extents.height)},
      {static_cast<float>(extents.width), static_cast<float>(-extents.height)}};
}

xstd::Result<loom::geometry::Size<float>> FtTextSystem::advance(FontId font_id, GlyphId glyph_id) {
  loom::SharedGuard guard(m_state->lock);
  const auto& face = *m_state->info(font_id).face;
  // The advance call below returns a bare number and cannot report a bad glyph, so the range is
  // checked first.
  if (glyph_id.value >= face.glyph_count()) return xstd::error(fmt::format("No glyph {} in font {}", glyph_id.value, font_id.value));
  return loom::geometry::Size<float> {static_cast<float>(hb_font_get_glyph_h_advance(face.hb_font(), glyph_id.value)), 0.0f};
}

// Tells two cases apart: no value for something that is not a character (a surrogate or above
// U+10FFFF), and glyph 0, the missing-glyph box, for a character the font lacks. Callers looking
// for coverage must test for 0.
std::optional<GlyphId> FtTextSystem::glyph_for_char(FontId font_id, char32_t character) {
  loom::SharedGuard guard(m_state->lock);
  const auto& face = *m_state->info(font_id).face;
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return std::nullopt;
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(face.hb_font(), character, &glyph)) glyph = 0;
  return GlyphId {glyph};
}

xstd::Result<loom::geometry::Bounds<loom::geometry::DevicePixels>> FtTextSystem::glyph_raster_bounds(
    const loom::text::RenderGlyphParams& params) {
  loom::SharedGuard guard(m_state->lock);
  // Qualified because the member of the same name would otherwise hide the free function. The
  // state lock is taken before the face's raster lock, and that order must hold everywhere.
  return loom_linux::text::glyph_raster_bounds(*m_state->info(params.font_id).face, params);
}

// raster_bounds is meant to come from glyph_raster_bounds with the same params; a different box
// cuts the image or pads it with zeros.
xstd::Result<loom::text::RasterizedGlyph> FtTextSystem::rasterize_glyph(
    const loom::text::RenderGlyphParams& params, loom::geometry::Bounds<loom::geometry::DevicePixels> raster_bounds) {
  loom::SharedGuard guard(m_state->lock);
  return loom_linux::text::rasterize_glyph(*m_state->info(params.font_id).face, params, raster_bounds);
}

// The answer is the same for all fonts and sizes: the preference create read from fontconfig.
loom::text::TextRenderingMode FtTextSystem::rendering_mode(FontId, float) {
  return m_state->subpixel ? loom::text::TextRenderingMode::Subpixel : loom::text::TextRenderingMode::Grayscale;
}

std::string FtTextSystem::family_of(FontId font_id) {
  loom::SharedGuard guard(m_state->lock);
  return m_state->info(font_id).family;
}

std::string FtTextSystem::face_key(FontId font_id) {
  loom::SharedGuard guard(m_state->lock);
  return m_state->info(font_id).face_key;
}

std::size_t FtTextSystem::face_count() {
  loom::SharedGuard guard(m_state->lock);
  std::unordered_set<const FtFace*> faces;
  // Comparing pointers is enough, because open_face hands out the same object for the same face
  // key.
  for (const auto& font : m_state->fonts) faces.insert(font.face.get());
  return faces.size();
}

}  // namespace loom_linux::text
