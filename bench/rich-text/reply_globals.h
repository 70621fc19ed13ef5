#pragma once
// The globals the program sets up before it shows a reply, for the
// benchmarks that draw one: the kit's Theme, the code highlighting and the
// math typesetting (a reply's formulas are typeset through the
// TypstManager). The highlighting and the typesetting are built once per
// process, as the program builds them once per run.
//
//   window.cx.update([](loom::app::App& app) { rich_text_bench::set_reply_globals(app, variant); });

#include <cstdint>
#include <optional>

#include "loom/app/app.h"
#include "syntax/syntax_manager.h"
#include "theme/theme.h"
#include "xmath/typst_manager.h"

namespace rich_text_bench {

inline const syntax::SyntaxManager& syntax_manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

// NOTE: never destroyed: its faces outlive every window of the process.
inline const xmath::TypstManager& typst_manager() {
  static const xmath::TypstManager* m = new xmath::TypstManager(xmath::build_typst_manager());
  return *m;
}

inline void set_reply_globals(loom::app::App& app, std::uint8_t theme_variant) {
  app.set_global(theme::Theme::create(theme_variant, std::nullopt, std::nullopt));
  app.set_global(syntax_manager());
  app.set_global(typst_manager());
}

}  // namespace rich_text_bench
