/*
 * Offers the available syntax themes for one mode and stores the chosen one in that mode's slot.
 * Both the trigger and the list read the shared entity, the list doing so when it is built. Items
 * carry a theme's name and not the theme itself, so choose_syntax_theme looks the name up again in
 * the entity at the time of the click, then updates the slot, notifies and asks for a redraw.
 */
#include "quorvel-ui/xsyntax/syntax_theme_select.h"

#include <fmt/format.h>

#include "loom/app/redraw_windows.h"
#include "quorvel-ui/xsettings/settings_select.h"
#include "xlog/xlog.h"

namespace quorvel_ui::xsyntax {

using loom::app::App;
using loom::app::Entity;
using xtheme::SyntaxThemeState;

void choose_syntax_theme(const xstd::SharedString& name, xstd::ThemeMode mode, const Entity<SyntaxThemeState>& state,
                         App& app) {
  std::optional<syntax::SyntaxTheme> found;
  for (const auto& theme : state.read(app).themes) {
    if (theme.name.view() == name.view()) {
      // Copied out so that the update below can move the theme into its slot while the entry in
      // themes stays intact for later choices.
      found = theme;
      break;
    }
  }
  if (!found) return;
  state.update(app, [&](SyntaxThemeState& s, loom::app::Context<SyntaxThemeState>& cx) {
    // The log line has to come before the assignment, which moves from found and may leave its
    // name empty.
    XLOG_DEBUG(kSelectItemTarget, "theme_mode={}, syntax_theme.name={}", mode, found->name.view());
    (mode == xstd::ThemeMode::Dark ? s.dark_theme : s.light_theme) = std::move(*found);
    cx.notify();
  });
  loom::app::defer_redraw_all_windows(app);
}

loom::element::AnyElement code_theme_select(xstd::ThemeMode mode, const Entity<SyntaxThemeState>& state, App& app) {
  const SyntaxThemeState& s = state.read(app);
  const xstd::SharedString& current = mode == xstd::ThemeMode::Dark ? s.dark_theme.name : s.light_theme.name;
  auto trigger = components::select::SelectTrigger::make();
  trigger.button.variant = headless::components::button::ButtonVariant::Soft;
  trigger.inner().element_id = loom::element::ElementId::name("Trigger");
  // The mode is part of the name, so the light and dark selects get different root ids.
  const std::string root_name = fmt::format("SyntaxThemeSelect-{}", mode);
  trigger.inner().bounds_name = root_name;
  auto root_id = loom::element::ElementId::name(xstd::SharedString(root_name));
  return xsettings::settings_select(std::move(root_id), std::move(trigger).child_text(current), [mode, state](App& app) {
    const SyntaxThemeState& s = state.read(app);
    const xstd::SharedString& current = mode == xstd::ThemeMode::Dark ? s.dark_theme.name : s.light_theme.name;
    xsettings::SettingsSelectList list;
    for (std::size_t i = 0; i < s.themes.size(); ++i) {
      // A copy, since the item's callback runs long after this loop.
      const xstd::SharedString name = s.themes[i].name;
      // With equal names only the first is marked, the same entry that choose_syntax_theme would
      // find.
      if (!list.selected && name.view() == current.view()) list.selected = i;
      list.items.push_back({name, name, [name, mode, state](loom::window::Window&, App& app) {
                              choose_syntax_theme(name, mode, state, app);
                            }});
    }
    return list;
  });
}

}  // namespace quorvel_ui::xsyntax
