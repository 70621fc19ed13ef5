#include "xmath/typst_manager.h"

#include "xmath/document_cache.h"
#include "xmath/eval/library.h"
#include "xmath/font/builtin_fonts.h"
#include "xmath/formula_cache.h"
#include "xmath/glyph_path_cache.h"

namespace xmath {

TypstManager build_typst_manager() {
  font::BuiltinFonts fonts = font::load_builtin_fonts();
  return TypstManager {eval::Library::standard(), std::move(fonts.book), std::move(fonts.slots),
                       std::make_shared<DocumentCache>(), std::make_shared<GlyphPathCache>(), std::make_shared<FormulaCache>()};
}

TypstManager build_fontless_typst_manager() {
  return TypstManager {eval::Library::standard(), std::make_shared<const font::FontBook>(),
                       std::make_shared<const font::FontSlots>(std::vector<font::FontSlot> {}),
                       std::make_shared<DocumentCache>(), std::make_shared<GlyphPathCache>(), std::make_shared<FormulaCache>()};
}

}  // namespace xmath
