/*
 * Registers the bundled .ttf fonts with the text system, then installs the syntax manager as an
 * app global; a font failure returns before the global is set.
 */
#include "syntax/xinit.h"

#include "bundled-fonts/bundled_fonts.h"
#include "loom/app/app.h"
#include "loom/text/platform_text_system.h"
#include "syntax/syntax_manager.h"
#include "xlog/xlog.h"

namespace syntax {

namespace {
xstd::Result<void> register_fonts(loom::app::App& app) {
  auto text_system = app.platform().text_system();
  // Having no text system counts as success, and no font is registered.
  if (!text_system) return {};
  std::vector<loom::text::FontData> fonts;
  for (const auto& file : bundled_fonts::font_files())
    if (file.path.starts_with("fonts") && file.path.ends_with(".ttf"))
      fonts.push_back(loom::text::FontData::from_static(file.bytes));
  return text_system->add_fonts(std::move(fonts));
}
}  // namespace

xstd::Result<void> init(loom::app::App& app, SyntaxTheme theme) {
  TRY(register_fonts(app));
  // An empty theme list panics instead of coming back as an error the caller could handle.
  if (syntax_themes().empty()) xstd::panic("syntax themes should have at least one theme");
  app.set_global(build_syntax_manager(std::move(theme)));
  XLOG_DEBUG("syntax::xinit", "syntax is initialized");
  return {};
}

}  // namespace syntax
