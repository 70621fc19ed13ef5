/*
 * Builds the settings row that picks the application's theme mode, and applies the choice. Drawing
 * reads the mode from the shared entity for the trigger's text, and the list builder reads it
 * again when it runs, so the marked item follows the entity and not an older frame. A chosen item
 * goes through choose_app_theme_mode, which changes the entity and the Theme in a single update.
 */
#include "quorvel-ui/xsettings/appearance_section/appearance_section.h"

#include <fmt/format.h>

#include "quorvel-ui/xsettings/settings_rows.h"
#include "quorvel-ui/xsettings/settings_select.h"
#include "theme/theme.h"

namespace quorvel_ui::xsettings::appearance_section {

using loom::app::App;
using loom::app::Entity;
using xtheme::ThemeModeState;

void choose_app_theme_mode(xstd::AppThemeMode mode, const Entity<ThemeModeState>& state, App& app) {
  state.update(app, [&](ThemeModeState& s, loom::app::Context<ThemeModeState>& cx) {
    // Stored before change_theme_mode, which resolves the mode in effect from this field; the
    // other way round the previous choice would be applied.
    s.app_theme_mode = mode;
    xtheme::change_theme_mode(s, cx.app());
    cx.notify();
  });
}

loom::element::AnyElement AppearanceSection::render(loom::window::Window&, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  const xstd::AppThemeMode current = m_theme_mode_state.read(app).app_theme_mode;
  auto trigger = components::select::SelectTrigger::make();
  trigger.inner().bounds_name = "ThemeModeSelect";
  std::move(trigger).child_text(xstd::SharedString::from_static(xstd::theme_mode_fmt(current)));
  // The builder holds its own copy of the entity handle and nothing of this component, as it runs
  // later than render.
  auto select = settings_select(loom::element::ElementId::code_location(), std::move(trigger), [state = m_theme_mode_state](App& app) {
    SettingsSelectList list;
    const xstd::AppThemeMode current = state.read(app).app_theme_mode;
    for (std::size_t i = 0; i < xstd::kAppThemeModes.size(); ++i) {
      const xstd::AppThemeMode mode = xstd::kAppThemeModes[i];
      // If no offered mode equals the current one, selected stays empty and no item is marked.
      if (mode == current) list.selected = i;
      auto text = xstd::SharedString::from_static(xstd::theme_mode_fmt(mode));
      list.items.push_back({text, text, [mode, state](loom::window::Window&, App& app) { choose_app_theme_mode(mode, state, app); }});
    }
    return list;
  });
  return settings_section("Appearance", theme)
      .child(settings_row(xstd::SharedString(fmt::format(
                              "Choose whether {}'s appearance should be light or dark, or follow your system's settings.",
                              m_app_name.view())),
                          std::move(select), theme, {.name = "ThemeModeRow"})
                 .into_element())
      .into_element();
}

}  // namespace quorvel_ui::xsettings::appearance_section
