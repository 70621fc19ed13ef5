/*
 * Lays out two rows that choose the syntax theme for code, one for light mode and one for dark,
 * both working on the same shared entity.
 */
#include "quorvel-ui/xsettings/code_theme_section/code_theme_section.h"

#include <fmt/format.h>

#include "quorvel-ui/xsettings/settings_rows.h"
#include "quorvel-ui/xsyntax/syntax_theme_select.h"
#include "theme/theme.h"

namespace quorvel_ui::xsettings::code_theme_section {

loom::element::AnyElement CodeThemeSection::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  // The mode given to code_theme_select picks the slot that is read and written, and also enters
  // the select's root id, which keeps the two selects apart. Only the dark row sets last, so the
  // line between the rows stays.
  return settings_section("Code theme", theme)
      .child(settings_row(xstd::SharedString(fmt::format("Choose {}'s code theme in light mode.", m_app_name.view())),
                          xsyntax::code_theme_select(xstd::ThemeMode::Light, m_syntax_theme_state, app), theme,
                          {.name = "LightCodeThemeRow"})
                 .into_element())
      .child(settings_row(xstd::SharedString(fmt::format("Choose {}'s code theme in dark mode.", m_app_name.view())),
                          xsyntax::code_theme_select(xstd::ThemeMode::Dark, m_syntax_theme_state, app), theme,
                          {.last = true, .name = "DarkCodeThemeRow"})
                 .into_element())
      .into_element();
}

}  // namespace quorvel_ui::xsettings::code_theme_section
