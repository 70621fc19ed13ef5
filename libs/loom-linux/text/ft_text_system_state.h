#pragma once
// The font state of FtTextSystem, shared by its font operations and its line
// layout. Everything below `lock` is guarded by it.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "loom-linux/text/fontconfig_fonts.h"
#include "loom-linux/text/ft_face.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/text/font.h"
#include "loom/util/rw_lock.h"

namespace loom_linux::text {

struct FontInfo {
  std::shared_ptr<FtFace> face;
  std::string face_key;
  std::vector<hb_feature_t> features;
  std::string family;
  std::vector<std::string> fallbacks;
};

struct FtLibraryRelease {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

// The features a font shapes with: none for an empty list; otherwise the
// list's entries, with "liga", "clig" and "calt" on unless switched off by a
// 0 entry.
std::vector<hb_feature_t> shaping_features(const loom::text::FontFeatures& features);

struct FtTextSystem::State {
  std::unique_ptr<FT_LibraryRec_, FtLibraryRelease> library;
  std::optional<std::string> fontconfig_file;
  std::string ui_font_family;
  bool subpixel { false };

  loom::RwLock lock;
  FcConfigPtr config;
  // Added font data; the file name "memory:N" of a custom face names entry N.
  std::vector<loom::text::FontData> custom_data;
  FcFontSetPtr custom_fonts;
  // A deque: references stay valid while layout registers fallback faces.
  std::deque<FontInfo> fonts;
  std::unordered_map<loom::text::Font, loom::text::FontId> font_map;
  std::unordered_map<std::string, loom::text::FontId> face_map;
  std::unordered_map<std::string, std::shared_ptr<FtFace>> open_faces;
  // (first run's font, colour wanted, character) to the face that has it, or none.
  std::unordered_map<std::uint64_t, std::optional<loom::text::FontId>> fallback_cache;

  // Stops the program for an id that was never handed out.
  const FontInfo& info(loom::text::FontId id) const;

  // With the exclusive lock held:
  std::optional<loom::text::FontId> find_font(const loom::text::Font& font);
  // A face with `character` for text whose first run is in `first`; with
  // `colour`, only a colour face.
  std::optional<loom::text::FontId> fallback_for(loom::text::FontId first, char32_t character, bool colour);
  xstd::Result<std::shared_ptr<FtFace>> open_face(const CandidateFace& candidate);
  loom::text::FontId add_font(std::shared_ptr<FtFace> face, std::string face_key, std::vector<hb_feature_t> features,
                              std::string family, std::vector<std::string> fallbacks);
  // A face chosen for a missing character: its id, made once.
  std::optional<loom::text::FontId> register_fallback_face(FcPattern* font);
  void refresh_system_fonts();
};

std::string face_key_of(const CandidateFace& candidate);

}  // namespace loom_linux::text
