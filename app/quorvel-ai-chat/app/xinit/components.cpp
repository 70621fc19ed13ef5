#include "app/xinit/components.h"

#include <optional>
#include <string>

#include "app/app_config_state/app_config_state.h"
#include "headless/xinit.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::app::xinit {

namespace {

std::optional<std::string> name_of(const std::optional<xstd::SharedString>& name) {
  if (!name) return std::nullopt;
  return std::string(name->view());
}

}  // namespace

void init_components_and_theme(loom::app::App& app, const app_config_state::AppConfigState& config) {
  headless::init(app);
  const auto variant = static_cast<std::uint8_t>(config.theme_variant.value_or(app_config_state::ThemeVariant::Radicle));
  app.set_global(theme::Theme::create(variant, name_of(config.shadow_ui_light_polychromy_name),
                                      name_of(config.shadow_ui_dark_polychromy_name)));
}

}  // namespace quorvel_ai_chat::app::xinit
