#include "syntax/syntax_theme.h"

#include "xstd/panic.h"

namespace syntax {

namespace {
const SyntaxTheme* find_in_list(std::string_view name) {
  for (const SyntaxTheme& theme : syntax_themes())
    if (theme.name.view() == name) return &theme;
  return nullptr;
}
}  // namespace

const std::vector<SyntaxTheme>& syntax_themes() {
  static const std::vector<SyntaxTheme> themes {
      {xstd::SharedString("macOS Classic Light"), SyntaxThemeAppearance::Light},
      {xstd::SharedString("macOS Classic Dark"), SyntaxThemeAppearance::Dark},
  };
  return themes;
}

const SyntaxTheme& default_light_syntax_theme() {
  static const SyntaxTheme* theme = find_in_list("macOS Classic Light");
  if (!theme) xstd::panic("Github Light syntax theme must be provided");
  return *theme;
}

const SyntaxTheme& default_dark_syntax_theme() {
  static const SyntaxTheme* theme = find_in_list("macOS Classic Dark");
  if (!theme) xstd::panic("Github Dark syntax theme must be provided");
  return *theme;
}

std::optional<SyntaxTheme> find_syntax_theme(std::string_view name) {
  if (const SyntaxTheme* theme = find_in_list(name)) return *theme;
  return std::nullopt;
}

}  // namespace syntax
