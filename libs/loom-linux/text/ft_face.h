#pragma once
// FtFace: one font face opened from bytes in memory, with the FreeType face
// that rasterises it and the HarfBuzz font that shapes it and answers its
// metrics. HarfBuzz reads the bytes through its own font functions, so
// shaping and metrics need no lock; the FreeType face keeps state (size,
// transform, glyph slot) and is only used under raster_mutex().

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "xstd/result.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;

namespace loom_linux::text {

class FtFace {
 public:
  // `index` may name a named instance in its upper 16 bits, as fontconfig
  // gives it. `keep_alive` owns the bytes, if anyone does.
  static xstd::Result<std::shared_ptr<FtFace>> open(FT_Library library, std::span<const std::uint8_t> bytes,
                                                    std::shared_ptr<const void> keep_alive, long index);
  // Maps the file into memory first.
  static xstd::Result<std::shared_ptr<FtFace>> open_file(FT_Library library, const std::string& path, long index);
  ~FtFace();
  FtFace(const FtFace&) = delete;
  FtFace& operator=(const FtFace&) = delete;

  hb_font_t* hb_font() const { return m_hb_font; }
  hb_face_t* hb_face() const { return m_hb_face; }
  // Only under raster_mutex(), except for the fields FreeType fixes when it
  // opens a face (units per em, ascender, bounding box, tables).
  FT_Face ft_face() const { return m_ft_face; }
  std::mutex& raster_mutex() const { return m_raster_mutex; }
  // The rasteriser's note of the last glyph it rendered, so that pixels
  // asked for right after their bounds are not rendered twice. Only under
  // raster_mutex().
  std::shared_ptr<void>& raster_memo() const { return m_raster_memo; }

  std::uint32_t units_per_em() const { return m_units_per_em; }
  std::uint32_t glyph_count() const { return m_glyph_count; }
  // Colour bitmaps, colour layers or SVG glyphs.
  bool is_colour_font() const { return m_has_png || m_has_layers || m_has_svg; }
  // The glyph has colour data of its own.
  bool is_colour_glyph(std::uint32_t glyph) const;
  // Bitmap strikes only (colour emoji fonts): no outlines to scale.
  bool is_bitmap_only() const;

 private:
  FtFace() = default;
  static const char* reference_table(std::uint32_t tag, std::size_t* length, void* self);

  std::shared_ptr<const void> m_keep_alive;
  FT_Face m_ft_face { nullptr };
  hb_face_t* m_hb_face { nullptr };
  hb_font_t* m_hb_font { nullptr };
  // The tables of a compressed (WOFF) font, which HarfBuzz cannot read.
  std::map<std::uint32_t, std::string> m_tables;
  std::uint32_t m_units_per_em { 1000 };
  std::uint32_t m_glyph_count { 0 };
  bool m_has_png { false };
  bool m_has_layers { false };
  bool m_has_svg { false };
  mutable std::mutex m_raster_mutex;
  mutable std::shared_ptr<void> m_raster_memo;
};

// FreeType's text for an error code.
std::string freetype_error_text(int error);

}  // namespace loom_linux::text
