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
#include "radicle/components/tooltip/tooltip.h"
#include "radix-icons/radix_icon_svg.h"
#include "shadow-ui/components/tooltip/tooltip.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::app::xinit {

namespace {

// A 16 px kit icon, tinted with the text colour where it is shown.
headless::components::select::SelectElements::Builder sized(std::function<loom::components::Svg()> icon) {
  return [icon = std::move(icon)] {
    return icon()
        .style([](loom::style::StyleRefinement& s) {
          s.size.width = loom::geometry::Length(loom::geometry::px(16));
          s.size.height = loom::geometry::Length(loom::geometry::px(16));
        })
        .into_element();
  };
}

// Every tooltip box in the look of the kit the Theme names when it shows,
// so a kit switch in the settings restyles the next tooltip.
std::shared_ptr<const theme::TooltipContainerBuilder> kit_tooltip_container() {
  return std::make_shared<const theme::TooltipContainerBuilder>(
      [](loom::components::Div div, loom::window::Window&, loom::app::App& app) {
        const auto& t = app.global<theme::Theme>();
        return t.is_shadow_ui() ? shadow_ui::components::tooltip::shadow_ui_tooltip_container(std::move(div), t)
                                : radicle::components::tooltip::radicle_tooltip_container(std::move(div), t);
      });
}

std::optional<std::string> name_of(const std::optional<xstd::SharedString>& name) {
  if (!name) return std::nullopt;
  return std::string(name->view());
}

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
  const theme::ThemeVariant variant = config.theme_variant.value_or(theme::ThemeVariant::Radicle);
  const bool shadow_ui = variant == theme::ThemeVariant::ShadowUI;
  // The select's chevron and check come from the kit's icon set.
  using lucide_icons::LucideIcon;
  using radix_icons::RadixIcon;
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
  theme.icon_paths = theme_icon_paths(shadow_ui);
  theme.tooltip_container = kit_tooltip_container();
  app.set_global(std::move(theme));
}

}  // namespace quorvel_ai_chat::app::xinit
