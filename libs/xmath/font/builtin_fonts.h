#pragma once
// The 17 built-in font slots of the math typesetting, in their fixed order,
// and their parsing into the font book and the slots. Only these faces are
// ever used; fonts installed on the system are never searched.
//
//   1-6   Linux Libertine O: Regular, Bold, Italic, Bold Italic, Semibold, Semibold Italic
//   7-9   Latin Modern Math (one face in all three math slots: Bold, Book, Regular)
//   10-13 Latin Modern Roman 10: Regular, Bold, Italic, Bold Italic
//   14-17 DejaVu Sans Mono: Bold, Bold Oblique, Oblique, Book
//
//   BuiltinFonts fonts = load_builtin_fonts();
//   fonts.slots->font(6);  // Latin Modern Math

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "xmath/font/font.h"
#include "xmath/font/font_book.h"

namespace xmath::font {

// The families the layout sets formulas in.
inline constexpr std::string_view kMathFamily = "Latin Modern Math";
inline constexpr std::string_view kTextFamily = "Linux Libertine O";
inline constexpr std::string_view kMonoFamily = "DejaVu Sans Mono";

// The asset path of each slot's file (see bundled_fonts::math_font_files).
std::span<const std::string_view> builtin_slot_files();

struct FontSlot {
  // The face within its file.
  unsigned index { 0 };
  std::shared_ptr<const Font> font;
};

class FontSlots {
 public:
  explicit FontSlots(std::vector<FontSlot> slots) : m_slots(std::move(slots)) {}
  std::size_t size() const { return m_slots.size(); }
  // Absent past the last slot.
  std::shared_ptr<const Font> font(std::size_t index) const {
    return index < m_slots.size() ? m_slots[index].font : nullptr;
  }
  const FontSlot& slot(std::size_t index) const { return m_slots.at(index); }

 private:
  std::vector<FontSlot> m_slots;
};

struct BuiltinFonts {
  std::shared_ptr<const FontBook> book;
  std::shared_ptr<const FontSlots> slots;
};

// Parses every slot's face once (a file in several slots is parsed once and
// shared); a face that does not parse gets no slot and no book entry.
BuiltinFonts load_builtin_fonts();

// The same for any files, for tests: each (bytes, face index) in order.
BuiltinFonts load_fonts(std::span<const std::pair<std::span<const std::uint8_t>, unsigned>> faces);

}  // namespace xmath::font
