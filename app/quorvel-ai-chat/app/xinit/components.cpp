#include "app/xinit/components.h"

#include <optional>
#include <string>

#include "app/app_config_state/app_config_state.h"
#include "headless/components/select/select_elements.h"
#include "headless/xinit.h"
#include "loom/components/svg.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::app::xinit {

namespace {

// A 16 px kit icon, tinted with the text colour where it is shown.
headless::components::select::SelectElements::Builder icon(const char* asset_path) {
  return [asset_path] {
    return loom::components::svg()
        .with_path(xstd::SharedString(std::string(asset_path)))
        .style([](loom::style::StyleRefinement& s) {
          s.size.width = loom::geometry::Length(loom::geometry::px(16));
          s.size.height = loom::geometry::Length(loom::geometry::px(16));
        })
        .into_element();
  };
}

std::optional<std::string> name_of(const std::optional<xstd::SharedString>& name) {
  if (!name) return std::nullopt;
  return std::string(name->view());
}

}  // namespace

void init_components_and_theme(loom::app::App& app, const app_config_state::AppConfigState& config) {
  headless::init(app);
  const auto variant = static_cast<std::uint8_t>(config.theme_variant.value_or(app_config_state::ThemeVariant::Radicle));
  const bool shadow_ui = variant == static_cast<std::uint8_t>(theme::ThemeVariant::ShadowUI);
  // The select's chevron and check come from the kit's icon set.
  app.set_global(headless::components::select::SelectElements {
      icon(shadow_ui ? "lucide-icons/chevron-down.svg" : "radix-icons/chevron-down.svg"),
      icon(shadow_ui ? "lucide-icons/check.svg" : "radix-icons/check.svg")});
  app.set_global(theme::Theme::create(variant, name_of(config.shadow_ui_light_polychromy_name),
                                      name_of(config.shadow_ui_dark_polychromy_name)));
}

}  // namespace quorvel_ai_chat::app::xinit
