#pragma once
// Font records shared by the text front and the platform text systems: the
// key a font is resolved by (`Font`), the ids the platform hands out, the
// metrics of a face and the font data an application adds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "xstd/shared_string.h"

namespace loom::text {

// A loaded face of one platform text system; meaningful only to it.
struct FontId {
  std::uint32_t value { 0 };
  friend bool operator==(FontId, FontId) = default;
};

// A glyph index within a font.
struct GlyphId {
  std::uint32_t value { 0 };
  friend bool operator==(GlyphId, GlyphId) = default;
};

// 400 is regular. Compared as a float, so a NaN weight never matches.
struct FontWeight {
  float value { 400 };
  friend bool operator==(FontWeight, FontWeight) = default;
};

enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };

// A shared, immutable list of (OpenType feature tag, value) pairs.
class FontFeatures {
 public:
  using Entry = std::pair<std::string, std::uint32_t>;
  // The shared empty list.
  FontFeatures();
  explicit FontFeatures(std::vector<Entry> entries);

  const std::vector<Entry>& entries() const { return *m_entries; }
  bool empty() const { return m_entries->empty(); }
  friend bool operator==(const FontFeatures& a, const FontFeatures& b) {
    return a.m_entries == b.m_entries || *a.m_entries == *b.m_entries;
  }

 private:
  std::shared_ptr<const std::vector<Entry>> m_entries;
};

// A shared, immutable list of family names tried for characters a font lacks.
class FontFallbacks {
 public:
  explicit FontFallbacks(std::vector<xstd::SharedString> families);

  const std::vector<xstd::SharedString>& families() const { return *m_families; }
  friend bool operator==(const FontFallbacks& a, const FontFallbacks& b) {
    return a.m_families == b.m_families || *a.m_families == *b.m_families;
  }

 private:
  std::shared_ptr<const std::vector<xstd::SharedString>> m_families;
};

// The key of font resolution.
struct Font {
  xstd::SharedString family { ".SystemUIFont" };
  FontFeatures features {};
  std::optional<FontFallbacks> fallbacks {};
  FontWeight weight {};
  FontStyle style { FontStyle::Normal };

  friend bool operator==(const Font&, const Font&) = default;
  // Font { family: "IBM Plex Sans", features: [("liga", 0)], fallbacks: None,
  // weight: 400.0, style: Normal }
  std::string debug() const;
};

std::string_view font_style_name(FontStyle style);
std::size_t hash_font(const Font& font);

// One face's metrics in font design units; descent is negative (below the
// baseline).
struct FontMetrics {
  std::uint32_t units_per_em { 0 };
  float ascent { 0 };
  float descent { 0 };
  float line_gap { 0 };
  float underline_position { 0 };
  float underline_thickness { 0 };
  float cap_height { 0 };
  float x_height { 0 };
  // Origin (left, bottom), y up, in design units.
  float bounding_box_x { 0 };
  float bounding_box_y { 0 };
  float bounding_box_width { 0 };
  float bounding_box_height { 0 };
};

// Font file bytes handed to a text system: static bytes that outlive it, or
// an owned buffer.
class FontData {
 public:
  static FontData from_static(std::span<const std::uint8_t> bytes) { return FontData(bytes, {}); }
  static FontData from_owned(std::vector<std::uint8_t> bytes) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return FontData(std::span<const std::uint8_t>(*owned), owned);
  }

  std::span<const std::uint8_t> bytes() const { return m_bytes; }
  // Keeps the bytes alive as long as the holder keeps the result.
  std::shared_ptr<const void> keep_alive() const { return m_owner; }

 private:
  FontData(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner)
      : m_bytes(bytes), m_owner(std::move(owner)) {}
  std::span<const std::uint8_t> m_bytes;
  std::shared_ptr<const void> m_owner;
};

}  // namespace loom::text

template <>
struct std::hash<loom::text::FontId> {
  std::size_t operator()(loom::text::FontId id) const noexcept { return std::hash<std::uint32_t> {}(id.value); }
};

template <>
struct std::hash<loom::text::Font> {
  std::size_t operator()(const loom::text::Font& font) const noexcept { return loom::text::hash_font(font); }
};
