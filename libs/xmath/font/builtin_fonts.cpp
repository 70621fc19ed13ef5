/*
 * Turns the fixed list of slot paths into parsed fonts, with a book and a slot list that share one
 * numbering. load_builtin_fonts looks up each path among the bundled files and passes the bytes on
 * in slot order; load_fonts parses them and fills both results. The fonts of one call share a
 * single FreeType library.
 */
#include "xmath/font/builtin_fonts.h"

#include <map>

#include "bundled-fonts/bundled_fonts.h"
#include "xlog/xlog.h"

namespace xmath::font {

namespace {
constexpr std::string_view kSlotFiles[] {
    "math-fonts/linux-libertine/LinLibertine_R.otf",   "math-fonts/linux-libertine/LinLibertine_RB.otf",
    "math-fonts/linux-libertine/LinLibertine_RI.otf",  "math-fonts/linux-libertine/LinLibertine_RBI.otf",
    "math-fonts/linux-libertine/LinLibertine_RZ.otf",  "math-fonts/linux-libertine/LinLibertine_RZI.otf",
    "math-fonts/latin-modern/latinmodern-math.otf",    "math-fonts/latin-modern/latinmodern-math.otf",
    "math-fonts/latin-modern/latinmodern-math.otf",    "math-fonts/latin-modern/lmroman10-regular.otf",
    "math-fonts/latin-modern/lmroman10-bold.otf",      "math-fonts/latin-modern/lmroman10-italic.otf",
    "math-fonts/latin-modern/lmroman10-bolditalic.otf", "math-fonts/dejavu/DejaVuSansMono-Bold.ttf",
    "math-fonts/dejavu/DejaVuSansMono-BoldOblique.ttf", "math-fonts/dejavu/DejaVuSansMono-Oblique.ttf",
    "math-fonts/dejavu/DejaVuSansMono.ttf",
};
}  // namespace

std::span<const std::string_view> builtin_slot_files() { return kSlotFiles; }

BuiltinFonts load_fonts(std::span<const std::pair<std::span<const std::uint8_t>, unsigned>> faces) {
  auto book = std::make_shared<FontBook>();
  std::vector<FontSlot> slots;
  std::shared_ptr<FreeType> freetype = FreeType::create();
  // Keyed by the address of the bytes and not by their content, so the three math slots, which
  // name one file, end up with one Font. A failed parse is stored as null and is not tried again
  // for the same key.
  std::map<std::pair<const std::uint8_t*, unsigned>, std::shared_ptr<const Font>> parsed;
  for (const auto& [bytes, index] : faces) {
    auto key = std::make_pair(bytes.data(), index);
    auto found = parsed.find(key);
    std::shared_ptr<const Font> font =
        found != parsed.end() ? found->second : (parsed[key] = Font::parse(freetype, bytes, index));
    if (!font) {
      XLOG_WARN("xmath::font::builtin_fonts", "face left out, index={} size={}", index, bytes.size());
      continue;
    }
    // Book and slots grow together, and only past the null check, so that index i means the same
    // face in both; a face left out moves the later ones down by one. The info has to be read
    // before the font is moved into its slot.
    book->push(font->info());
    slots.push_back({index, std::move(font)});
  }
  return {std::move(book), std::make_shared<const FontSlots>(std::move(slots))};
}

BuiltinFonts load_builtin_fonts() {
  std::vector<std::pair<std::span<const std::uint8_t>, unsigned>> faces;
  const auto& files = bundled_fonts::math_font_files();
  for (std::string_view path : kSlotFiles) {
    for (const auto& file : files)
      if (file.path == path) faces.emplace_back(file.bytes, 0);
  }
  return load_fonts(faces);
}

}  // namespace xmath::font
