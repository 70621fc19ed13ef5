/*
 * Opens a font from memory or a file as a FreeType face and a HarfBuzz font over the same bytes,
 * and answers which glyphs have colour. open_file maps the file and hands its ownership to open,
 * which builds both sides and caches the metrics and colour flags. Plain fonts are read by
 * HarfBuzz in place, compressed ones through tables that FreeType unpacked into m_tables. Both
 * sides borrow their memory from the FtFace, so it must outlive every use of its handles.
 */
#include "loom-linux/text/ft_face.h"

#include <cstring>

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

namespace loom_linux::text {

namespace {
bool is_compressed(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && (std::memcmp(bytes.data(), "wOFF", 4) == 0 || std::memcmp(bytes.data(), "wOF2", 4) == 0);
}
}  // namespace

std::string freetype_error_text(int error) {
  // FreeType returns null here when it was built without its error strings.
  if (const char* text = FT_Error_String(error)) return fmt::format("{} (FreeType error {})", text, error);
  return fmt::format("FreeType error {}", error);
}

// The pointer leads into m_tables, so the map must not change once HarfBuzz may ask for tables. An
// absent table gives null.
const char* FtFace::reference_table(std::uint32_t tag, std::size_t* length, void* self) {
  auto& tables = static_cast<FtFace*>(self)->m_tables;
  auto found = tables.find(tag);
  if (found == tables.end()) return nullptr;
  *length = found->second.size();
  return found->second.data();
}

xstd::Result<std::shared_ptr<FtFace>> FtFace::open(FT_Library library, std::span<const std::uint8_t> bytes,
                                                   std::shared_ptr<const void> keep_alive, long index) {
  std::shared_ptr<FtFace> face(new FtFace());
  // Stored before anything reads the bytes, since neither library copies them. With a null
  // `keep_alive` the caller must keep them alive as long as the face.
  face->m_keep_alive = std::move(keep_alive);
  if (auto error = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face->m_ft_face)) {
    // The destructor also runs for a failed open and must not release a face that was never made.
    face->m_ft_face = nullptr;
    return xstd::error("Failed to load font: " + freetype_error_text(error));
  }
  // An index of 0x20001 means face 1 with named instance 2; an upper half of 0 means no instance.
  auto face_index = static_cast<unsigned>(index & 0xffff);
  auto named_instance = static_cast<unsigned>(index >> 16);
  if (is_compressed(bytes)) {
    // NOTE: FreeType unpacks WOFF and WOFF2 when it opens them; HarfBuzz gets
    // a copy of every table from it.
    for (FT_UInt i = 0;; ++i) {
      FT_ULong tag = 0;
      FT_ULong length = 0;
      // An index past the last table returns an error, which ends the loop.
      if (FT_Sfnt_Table_Info(face->m_ft_face, i, &tag, &length) != 0) break;
      std::string table(length, '\0');
      // A table that fails to load is skipped, so HarfBuzz sees it as absent.
      if (FT_Load_Sfnt_Table(face->m_ft_face, tag, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) == 0)
        face->m_tables.emplace(static_cast<std::uint32_t>(tag), std::move(table));
    }
    // HarfBuzz gets a raw pointer to the FtFace; an owning one would form a cycle and neither
    // would be freed.
    face->m_hb_face = hb_face_create_for_tables(
        [](hb_face_t*, hb_tag_t tag, void* self) -> hb_blob_t* {
          std::size_t length = 0;
          const char* data = reference_table(tag, &length, self);
          if (!data) return nullptr;
          return hb_blob_create(data, static_cast<unsigned>(length), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        },
        face.get(), nullptr);
  } else {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->m_hb_face = hb_face_create(blob, face_index);
    // The HarfBuzz face took its own reference to the blob.
    hb_blob_destroy(blob);
  }
  face->m_hb_font = hb_font_create(face->m_hb_face);
  // The index counts instances from 1, HarfBuzz from 0. This must precede the next call, after
  // which the font ignores changes.
  if (named_instance > 0) hb_font_set_var_named_instance(face->m_hb_font, named_instance - 1);
  hb_font_make_immutable(face->m_hb_font);

  // The font's scale is left at its default, units per em, so shaping yields font units. At 1000
  // units and size 16, layout_line turns an advance of 500 into 8 pixels.
  face->m_units_per_em = hb_face_get_upem(face->m_hb_face);
  face->m_glyph_count = hb_face_get_glyph_count(face->m_hb_face);
  face->m_has_png = hb_ot_color_has_png(face->m_hb_face);
  face->m_has_layers = hb_ot_color_has_layers(face->m_hb_face);
  face->m_has_svg = hb_ot_color_has_svg(face->m_hb_face);
  return face;
}

xstd::Result<std::shared_ptr<FtFace>> FtFace::open_file(FT_Library library, const std::string& path, long index) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (!blob) return xstd::error("Failed to read font file " + path);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  // The deleter releases the mapping once the last owner goes, also when open fails.
  std::shared_ptr<const void> keep(blob, [](const void* b) { hb_blob_destroy(static_cast<hb_blob_t*>(const_cast<void*>(b))); });
  return open(library, {reinterpret_cast<const std::uint8_t*>(data), length}, std::move(keep), index);
}

// The handles go first; m_tables and m_keep_alive, whose memory they read, are destroyed after
// this body.
FtFace::~FtFace() {
  if (m_hb_font) hb_font_destroy(m_hb_font);
  if (m_hb_face) hb_face_destroy(m_hb_face);
  if (m_ft_face) FT_Done_Face(m_ft_face);
}

// The cached flags skip lookups for formats the font lacks. A glyph without an image yields an
// empty blob, so the length decides, and each blob is released either way.
bool FtFace::is_colour_glyph(std::uint32_t glyph) const {
  if (m_has_layers && hb_ot_color_glyph_get_layers(m_hb_face, glyph, 0, nullptr, nullptr) > 0) return true;
  if (m_has_png) {
    hb_blob_t* png = hb_ot_color_glyph_reference_png(m_hb_font, glyph);
    bool found = hb_blob_get_length(png) > 0;
    hb_blob_destroy(png);
    if (found) return true;
  }
  if (m_has_svg) {
    hb_blob_t* svg = hb_ot_color_glyph_reference_svg(m_hb_face, glyph);
    bool found = hb_blob_get_length(svg) > 0;
    hb_blob_destroy(svg);
    if (found) return true;
  }
  return false;
}

bool FtFace::is_bitmap_only() const { return !FT_IS_SCALABLE(m_ft_face) && FT_HAS_FIXED_SIZES(m_ft_face); }

}  // namespace loom_linux::text
