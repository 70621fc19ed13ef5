#pragma once
// The code-theme select of one mode: its trigger shows the name of the
// light (or dark) syntax theme of SyntaxThemeState; its list offers every
// theme of the state's list, light and dark alike, in the registry's
// order, the current one marked. A choice puts a copy of that theme into
// the mode's slot and notifies the state (the application state then
// switches code blocks and writes both names to the settings file); a
// name no longer offered changes nothing.
//
//   row.child(code_theme_select(xstd::ThemeMode::Dark, app_state.syntax_theme_state, app));

#include <string_view>

#include "loom/app/app.h"
#include "quorvel-ui/xtheme/syntax_theme_state.h"
#include "xstd/theme_mode.h"

namespace quorvel_ui::xsyntax {

inline constexpr std::string_view kSelectItemTarget = "quorvel_ui::xsyntax::syntax_theme_select::select_item";

// The popover root "SyntaxThemeSelect-Light" or "SyntaxThemeSelect-Dark"
// around a soft trigger "Trigger".
loom::element::AnyElement code_theme_select(xstd::ThemeMode mode, const loom::app::Entity<xtheme::SyntaxThemeState>& state,
                                            loom::app::App& app);

// A click on the item of theme `name` in the `mode` select.
void choose_syntax_theme(const xstd::SharedString& name, xstd::ThemeMode mode,
                         const loom::app::Entity<xtheme::SyntaxThemeState>& state, loom::app::App& app);

}  // namespace quorvel_ui::xsyntax
