#include "xmath/typst_manager.h"

#include "xmath/eval/library.h"
#include "xmath/font/builtin_fonts.h"

namespace xmath {

TypstManager build_typst_manager() {
  font::BuiltinFonts fonts = font::load_builtin_fonts();
  return TypstManager {eval::Library::standard(), std::move(fonts.book), std::move(fonts.slots)};
}

TypstManager build_fontless_typst_manager() {
  return TypstManager {eval::Library::standard(), std::make_shared<const font::FontBook>(),
                       std::make_shared<const font::FontSlots>(std::vector<font::FontSlot> {})};
}

}  // namespace xmath
