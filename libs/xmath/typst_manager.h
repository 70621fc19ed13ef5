#pragma once
// TypstManager: the application global of math typesetting, made once at
// start-up and never changed: the markup's standard library, the font book
// and the font slots, each shared by every compile (a copy of the manager
// is a few reference counts), and the engine's memos of compiled documents,
// of glyph paths and of the element's typeset formulas, which the handles
// share and which bound themselves.
//
//   const TypstManager& manager = app.global<TypstManager>();
//   auto document = evaluate_formula(manager, "x^2", 16, color);

#include <memory>

namespace xmath::eval {
class Library;
}
namespace xmath::font {
class FontBook;
class FontSlots;
}  // namespace xmath::font

namespace xmath {

class DocumentCache;
class FormulaCache;
class GlyphPathCache;

struct TypstManager {
  std::shared_ptr<const eval::Library> library;
  std::shared_ptr<const font::FontBook> book;
  std::shared_ptr<const font::FontSlots> fonts;
  std::shared_ptr<DocumentCache> documents;
  std::shared_ptr<GlyphPathCache> glyph_paths;
  std::shared_ptr<FormulaCache> formulas;
};

// The standard library and the built-in fonts, each face parsed once.
TypstManager build_typst_manager();

// The standard library with an empty font book and no fonts: enough for a
// compile's evaluation half (tests, fuzzing), which reads no font.
TypstManager build_fontless_typst_manager();

}  // namespace xmath
