#pragma once
// One parsed font face of the math typesetting: the file's bytes (never
// copied), its face index, its book entry, and the FreeType and HarfBuzz
// handles the layout measures, shapes and outlines glyphs with. Parsed once
// and shared; the handles are used on the main thread only.
//
//   auto font = Font::parse(freetype, bytes, 0);
//   if (font) font->outline(glyph, sink);  // font units, y up

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct FT_FaceRec_;
struct hb_face_t;
struct hb_font_t;

namespace xmath::font {

enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };

struct FontVariant {
  FontStyle style { FontStyle::Normal };
  // 100 (thin) to 900 (black); 400 is regular.
  std::uint16_t weight { 400 };
  // Per mille of the normal width.
  std::uint16_t stretch { 1000 };
  friend bool operator==(const FontVariant&, const FontVariant&) = default;
};

// The characters a face maps, as sorted inclusive ranges.
struct Coverage {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool contains(char32_t c) const;
};

struct FontInfo {
  std::string family;
  FontVariant variant;
  bool monospace { false };
  // The face has an OpenType MATH table.
  bool math { false };
  Coverage coverage;
};

// The FreeType library the faces come from; outlives every face.
class FreeType {
 public:
  static std::shared_ptr<FreeType> create();
  ~FreeType();
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;
  void* handle() const { return m_library; }

 private:
  FreeType() = default;
  void* m_library { nullptr };
};

// Receives a glyph's outline in font units, y growing upwards.
class OutlineSink {
 public:
  virtual ~OutlineSink() = default;
  virtual void move_to(float x, float y) = 0;
  virtual void line_to(float x, float y) = 0;
  virtual void quad_to(float x1, float y1, float x, float y) = 0;
  virtual void curve_to(float x1, float y1, float x2, float y2, float x, float y) = 0;
  virtual void close() = 0;
};

class Font {
 public:
  // Face `index` of `data`, which must outlive the font; none when the face
  // does not parse or has no glyphs.
  static std::shared_ptr<const Font> parse(std::shared_ptr<FreeType> freetype, std::span<const std::uint8_t> data,
                                           unsigned index);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  std::span<const std::uint8_t> data() const { return m_data; }
  unsigned index() const { return m_index; }
  const FontInfo& info() const { return m_info; }
  unsigned units_per_em() const { return m_units_per_em; }
  // The glyph of `c`, 0 when the face has none.
  std::uint32_t glyph_of(char32_t c) const;

  FT_FaceRec_* ft_face() const { return m_ft_face; }
  hb_face_t* hb_face() const { return m_hb_face; }
  // Scaled to the units per em.
  hb_font_t* hb_font() const { return m_hb_font; }

  // Feeds the outline of `glyph` to `sink`, each contour closed; false when
  // the glyph has no outline (an empty or bitmap-only glyph).
  bool outline(std::uint32_t glyph, OutlineSink& sink) const;

 private:
  Font() = default;
  std::shared_ptr<FreeType> m_freetype;
  std::span<const std::uint8_t> m_data;
  unsigned m_index { 0 };
  unsigned m_units_per_em { 1000 };
  FontInfo m_info;
  FT_FaceRec_* m_ft_face { nullptr };
  hb_face_t* m_hb_face { nullptr };
  hb_font_t* m_hb_font { nullptr };
};

}  // namespace xmath::font
