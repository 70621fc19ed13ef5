/*
 * Builds the theme section from the Theme global and applies a choice of kit back to it. A choice
 * changes the global, reports to the owner's callback and asks for a redraw; the next render reads
 * the global again, which updates the trigger's text and adds or removes the two colour-scheme
 * rows. The section keeps no selection of its own.
 */
#include "quorvel-ui/xsettings/app_theme_section/app_theme_section.h"

#include <fmt/format.h>

#include "loom/app/redraw_windows.h"
#include "quorvel-ui/xsettings/settings_rows.h"
#include "quorvel-ui/xsettings/settings_select.h"
#include "shadow-ui/xcomponents/shadow_ui_polychromy_select/shadow_ui_polychromy_select.h"
#include "theme/theme.h"

namespace quorvel_ui::xsettings::app_theme_section {

using loom::app::App;
using loom::element::ElementId;
namespace poly = shadow_ui::xcomponents::shadow_ui_polychromy_select;

// The global changes first, so the callback and the redraw both find the new variant in place. An
// empty callback is allowed: the theme then changes without being reported.
void choose_theme_variant(theme::ThemeVariant variant, const ThemeVariantChange& on_change, App& app) {
  app.update_global<theme::Theme>([&](theme::Theme& t, App&) { t.variant = static_cast<std::uint8_t>(variant); });
  if (on_change) on_change(variant, app);
  loom::app::defer_redraw_all_windows(app);
}

loom::element::AnyElement AppThemeSection::render(loom::window::Window&, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  const auto current = theme.is_shadow_ui() ? theme::ThemeVariant::ShadowUI : theme::ThemeVariant::Radicle;
  auto trigger = components::select::SelectTrigger::make();
  trigger.inner().bounds_name = "ThemeVariantSelect";
  std::move(trigger).child_text(xstd::SharedString::from_static(theme::theme_variant_name(current)));
  // The callback is copied into the closure, which may run after this section is gone. The list
  // reads the theme when it is built, not when the section was rendered.
  auto variant_select = settings_select(ElementId::code_location(), std::move(trigger), [on_change = on_theme_variant_change](App& app) {
    SettingsSelectList list;
    const bool shadow = app.global<theme::Theme>().is_shadow_ui();
    for (std::size_t i = 0; i < theme::kThemeVariants.size(); ++i) {
      const theme::ThemeVariant variant = theme::kThemeVariants[i];
      // Compares two booleans: under Shadow UI its own entry gives true == true and is selected;
      // under Radicle that entry gives true == false, while Radicle's gives false == false.
      if ((variant == theme::ThemeVariant::ShadowUI) == shadow) list.selected = i;
      auto text = xstd::SharedString::from_static(theme::theme_variant_name(variant));
      // `variant` is captured by value, so each item keeps its own choice after the loop has moved
      // on.
      list.items.push_back({text, text, [variant, on_change](loom::window::Window&, App& app) {
                              choose_theme_variant(variant, on_change, app);
                            }});
    }
    return list;
  });
  auto section = settings_section("Theme", theme).child(
      settings_row(xstd::SharedString(fmt::format("Choose {}'s theme.", m_app_name.view())), std::move(variant_select), theme,
                   {.name = "ThemeVariantRow"})
          .into_element());
  // The colour schemes belong to Shadow UI alone, so under Radicle the section ends with the kit
  // row.
  if (current == theme::ThemeVariant::ShadowUI) {
    section.children.push_back(
        settings_row("Choose Shadow UI's light theme.",
                     poly::shadow_ui_polychromy_select(ElementId::code_location(), xstd::ThemeMode::Light,
                                                       on_light_polychromy_change, app),
                     theme, {.indented = true, .name = "LightPolychromyRow"})
            .into_element());
    section.children.push_back(
        settings_row("Choose Shadow UI's dark theme.",
                     poly::shadow_ui_polychromy_select(ElementId::code_location(), xstd::ThemeMode::Dark,
                                                       on_dark_polychromy_change, app),
                     theme, {.indented = true, .name = "DarkPolychromyRow"})
            .into_element());
  }
  return std::move(section).into_element();
}

}  // namespace quorvel_ui::xsettings::app_theme_section
