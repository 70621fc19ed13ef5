#include "xmath/typst_manager.h"

#include "xmath/eval/library.h"
#include "xmath/font/builtin_fonts.h"

namespace xmath {

TypstManager build_typst_manager() {
  font::BuiltinFonts fonts = font::load_builtin_fonts();
  return TypstManager {eval::Library::standard(), std::move(fonts.book), std::move(fonts.slots)};
}

}  // namespace xmath
