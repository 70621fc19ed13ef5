/*
 * Sets up the look of the user interface at start-up in two steps. init_components_and_theme
 * stores the select and chevron icons and the Theme as globals of the app, with the icons drawn
 * from one kit chosen by the theme variant. init_theme_mode then works out light or dark from the
 * desktop and the theme mode state, and passes the result on to the syntax theme state.
 */
#include "app/xinit/components.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/app_config_state/app_config_state.h"
#include "headless/components/chevron_elements.h"
#include "headless/components/select/select_elements.h"
#include "headless/xinit.h"
#include "loom/components/svg.h"
#include "lucide-icons/lucide_icon_svg.h"
#include "quorvel-ui/components/resizer/resizer_init.h"
#include "quorvel-ui/components/tooltip/tooltip_style.h"
#include "radix-icons/radix_icon_svg.h"
#include "quorvel-ui/xtheme/syntax_theme_state.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::app::xinit {

namespace {

// A 16 px kit icon, tinted with the text colour where it is shown.
headless::components::select::SelectElements::Builder sized(std::function<loom::components::Svg()> icon) {
  // The returned builder owns icon and calls it on each use, so every element is built from a new
  // Svg.
  return [icon = std::move(icon)] {
    return icon()
        .style([](loom::style::StyleRefinement& s) {
          s.size.width = loom::geometry::Length(loom::geometry::px(16));
          s.size.height = loom::geometry::Length(loom::geometry::px(16));
        })
        .into_element();
  };
}

// Copies the name into a string of its own; a missing name stays none rather than becoming empty.
std::optional<std::string> name_of(const std::optional<xstd::SharedString>& name) {
  if (!name) return std::nullopt;
  return std::string(name->view());
}

// The six places have an order but no names: sun, moon, information, two more marks and the check.
// Both kits must fill them alike, so a change of order in one list has to be made in the other.
std::array<xstd::SharedString, 6> theme_icon_paths(bool shadow_ui) {
  using lucide_icons::LucideIcon;
  using radix_icons::RadixIcon;
  auto lucide = [](LucideIcon icon) { return xstd::SharedString::from_static(lucide_icons::lucide_icon_asset_path(icon)); };
  auto radix = [](RadixIcon icon) { return xstd::SharedString::from_static(radix_icons::radix_icon_asset_path(icon)); };
  if (shadow_ui) {
    return {lucide(LucideIcon::Sun),         lucide(LucideIcon::Moon),          lucide(LucideIcon::Info),
            lucide(LucideIcon::CircleAlert), lucide(LucideIcon::TriangleAlert), lucide(LucideIcon::CircleCheck)};
  }
  return {radix(RadixIcon::Sun),
          radix(RadixIcon::Moon),
          radix(RadixIcon::InfoCircled),
          radix(RadixIcon::ExclamationTriangle),
          radix(RadixIcon::QuestionMarkCircled),
          radix(RadixIcon::CheckCircled)};
}

}  // namespace

void init_components_and_theme(loom::app::App& app, const app_config_state::AppConfigState& config) {
  headless::init(app);
  // A missing variant counts as Radicle, which makes shadow_ui false and picks the Radix icons
  // throughout.
  const theme::ThemeVariant variant = config.theme_variant.value_or(theme::ThemeVariant::Radicle);
  const bool shadow_ui = variant == theme::ThemeVariant::ShadowUI;
  // The select's chevron and check come from the kit's icon set.
  using lucide_icons::LucideIcon;
  using radix_icons::RadixIcon;
  // shadow_ui is captured by value because these builders stay in the global after this function
  // has returned.
  app.set_global(headless::components::select::SelectElements {
      sized([shadow_ui] {
        return shadow_ui ? lucide_icons::lucide_icon_svg(LucideIcon::ChevronDown)
                         : radix_icons::radix_icon_svg(RadixIcon::ChevronDown);
      }),
      sized([shadow_ui] {
        return shadow_ui ? lucide_icons::lucide_icon_svg(LucideIcon::Check) : radix_icons::radix_icon_svg(RadixIcon::Check);
      })});
  app.set_global(headless::components::ChevronElements {
      sized([shadow_ui] {
        return shadow_ui ? lucide_icons::lucide_icon_svg(LucideIcon::ChevronRight)
                         : radix_icons::radix_icon_svg(RadixIcon::ChevronRight);
      }),
      sized([shadow_ui] {
        return shadow_ui ? lucide_icons::lucide_icon_svg(LucideIcon::ChevronDown)
                         : radix_icons::radix_icon_svg(RadixIcon::ChevronDown);
      })});
  theme::Theme theme = theme::Theme::create(static_cast<std::uint8_t>(variant), name_of(config.shadow_ui_light_polychromy_name),
                                            name_of(config.shadow_ui_dark_polychromy_name));
  // Filled in before set_global, since the theme is moved into the global there.
  theme.icon_paths = theme_icon_paths(shadow_ui);
  theme.tooltip_container = quorvel_ui::components::tooltip::tooltip_style();
  app.set_global(std::move(theme));
  quorvel_ui::components::resizer::resizer_init(app);
}

void init_theme_mode(loom::app::App& app, const loom::app::Entity<quorvel_ui::xtheme::ThemeModeState>& theme_mode_state,
                     const loom::app::Entity<quorvel_ui::xtheme::SyntaxThemeState>& syntax_theme_state) {
  // An appearance other than Dark and VibrantDark counts as light.
  const bool desktop_dark = app.platform().system_appearance() == loom::platform::WindowAppearance::Dark ||
                            app.platform().system_appearance() == loom::platform::WindowAppearance::VibrantDark;
  // The desktop's mode is stored before change_theme_mode runs and theme_mode is read after it, so
  // mode is the one in effect: the desktop's when the settings follow the system.
  const xstd::ThemeMode mode = theme_mode_state.update(app, [&](quorvel_ui::xtheme::ThemeModeState& s, auto& cx) {
    s.system_theme_mode = desktop_dark ? xstd::ThemeMode::Dark : xstd::ThemeMode::Light;
    quorvel_ui::xtheme::change_theme_mode(s, cx.app());
    return s.theme_mode;
  });
  const bool dark = mode == xstd::ThemeMode::Dark;
  // When the flag already matches, nothing is written or notified, and the observer is not run
  // from here.
  if (syntax_theme_state.read(app).is_dark == dark) return;
  // The state's observer installs the matching code theme.
  syntax_theme_state.update(app, [&](quorvel_ui::xtheme::SyntaxThemeState& s, auto& cx) {
    // Writing the field alone tells nobody; the notify after it is what makes the observer run.
    s.is_dark = dark;
    cx.notify();
  });
}

}  // namespace quorvel_ai_chat::app::xinit
