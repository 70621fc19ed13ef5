/*
 * Lays out the general settings as one scrolling column and writes the theme choices made there to
 * the application's configuration. The theme section reports a choice through callbacks set in
 * render; these call the two save functions, which change AppConfigState and save it within the
 * same update. The appearance and code theme sections are instead given their own state entities
 * and need no callback here.
 */
#include "windows/settings_window/xcomponents/general_section/general_section.h"

#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
#include "loom/app/log_error.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/xsettings/app_theme_section/app_theme_section.h"
#include "quorvel-ui/xsettings/appearance_section/appearance_section.h"
#include "quorvel-ui/xsettings/code_theme_section/code_theme_section.h"
#include "quorvel-ui/xsettings/settings_rows.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::general_section {

using app::app_config_state::AppConfigState;
using loom::app::App;
using loom::app::Entity;
namespace xs = quorvel_ui::xsettings;

namespace {
constexpr const char* kAppName = "Quorvel AI Chat";
}

// The field is set before saving, so the new variant stays in memory even when the save fails; the
// error is logged and not returned to the caller.
void save_theme_variant(const Entity<AppConfigState>& config, theme::ThemeVariant variant, App& app) {
  config.update(app, [&](AppConfigState& c, loom::app::Context<AppConfigState>&) {
    c.theme_variant = variant;
    loom::app::ok_or_log_error(c.save());
  });
}

void save_polychromy_name(const Entity<AppConfigState>& config, xstd::ThemeMode mode, const xstd::SharedString& name,
                          App& app) {
  // The conditional yields a reference to one of two fields, so the assignment writes straight
  // into it: Dark picks the dark name, any other mode the light one.
  config.update(app, [&](AppConfigState& c, loom::app::Context<AppConfigState>&) {
    (mode == xstd::ThemeMode::Dark ? c.shadow_ui_dark_polychromy_name : c.shadow_ui_light_polychromy_name) = name;
    loom::app::ok_or_log_error(c.save());
  });
}

loom::element::AnyElement GeneralSection::render(loom::window::Window&, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  xs::app_theme_section::AppThemeSection theme_section(kAppName);
  // Captures a copy of the config handle instead of this, so the callback does not depend on the
  // section object that rendered it.
  theme_section.on_theme_variant_change = [config = m_app_config_state](theme::ThemeVariant v, App& app) {
    save_theme_variant(config, v, app);
  };
  theme_section.on_light_polychromy_change = [config = m_app_config_state](const xstd::SharedString& name, App& app) {
    save_polychromy_name(config, xstd::ThemeMode::Light, name, app);
  };
  theme_section.on_dark_polychromy_change = [config = m_app_config_state](const xstd::SharedString& name, App& app) {
    save_polychromy_name(config, xstd::ThemeMode::Dark, name, app);
  };
  // The sections appear from top to bottom in the order they are added.
  auto column = xs::settings_column(m_vertical_inset)
                    .child(xs::appearance_section::AppearanceSection(kAppName, m_theme_mode_state).into_element())
                    .child(std::move(theme_section).into_element())
                    .child(xs::code_theme_section::CodeThemeSection(kAppName, m_syntax_theme_state).into_element());
  // Set before the column is moved into the scroll area below.
  column.interactivity.bounds_name = "GeneralSection";
  return quorvel_ui::components::form::settings_scroll_area_style(
             headless::components::sectioned_scroll_area::SectionedScrollArea(), theme)
      .child(std::move(column))
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::general_section
