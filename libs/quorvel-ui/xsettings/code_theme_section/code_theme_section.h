#pragma once
// The "Code theme" section of the settings' General tab: the syntax theme
// of code blocks in light mode and in dark mode, each a code-theme select
// over SyntaxThemeState; the last row of the tab, without a line below.
//
//   column.child(CodeThemeSection(app_name, syntax_theme_state).into_element());

#include "headless/components/component.h"
#include "loom/app/app.h"
#include "quorvel-ui/xtheme/syntax_theme_state.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xsettings::code_theme_section {

class CodeThemeSection : public headless::components::Component<CodeThemeSection> {
 public:
  CodeThemeSection(xstd::SharedString app_name, loom::app::Entity<xtheme::SyntaxThemeState> syntax_theme_state)
      : m_app_name(std::move(app_name)), m_syntax_theme_state(std::move(syntax_theme_state)) {}

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::xsettings::code_theme_section::code_theme_section::CodeThemeSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  xstd::SharedString m_app_name;
  loom::app::Entity<xtheme::SyntaxThemeState> m_syntax_theme_state;
};

}  // namespace quorvel_ui::xsettings::code_theme_section
