#pragma once
// The "Theme" section of the settings' General tab: the kit select
// ("Radicle" or "Shadow UI"), and under "Shadow UI" two indented rows with
// the kit's light and dark colour-scheme selects. A choice changes the
// Theme at once (every window redraws) and reports it through the
// section's callbacks, which keep it in the settings file.
//
//   AppThemeSection section(app_name);
//   section.on_theme_variant_change = [config](theme::ThemeVariant v, App& app) { ... };
//   column.child(std::move(section).into_element());

#include <functional>

#include "headless/components/component.h"
#include "loom/app/app.h"
#include "theme/theme_variant.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xsettings::app_theme_section {

using ThemeVariantChange = std::function<void(theme::ThemeVariant, loom::app::App&)>;
using PolychromyNameChange = std::function<void(const xstd::SharedString&, loom::app::App&)>;

// A choice of the kit select: the Theme's variant, the callback, every window redrawn.
void choose_theme_variant(theme::ThemeVariant variant, const ThemeVariantChange& on_change, loom::app::App& app);

class AppThemeSection : public headless::components::Component<AppThemeSection> {
 public:
  explicit AppThemeSection(xstd::SharedString app_name) : m_app_name(std::move(app_name)) {}

  ThemeVariantChange on_theme_variant_change;
  PolychromyNameChange on_light_polychromy_change;
  PolychromyNameChange on_dark_polychromy_change;

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::xsettings::app_theme_section::app_theme_section::AppThemeSection");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  xstd::SharedString m_app_name;
};

}  // namespace quorvel_ui::xsettings::app_theme_section
