/*
 * Builds a popover select for the colour schemes of one mode and applies the chosen one to the
 * global Theme. The trigger shows the active scheme's name; the content builder reads the Theme
 * again whenever it runs and makes one row for each scheme. A row remembers only its position and
 * mode, and `choose_polychromy` looks both up again through `polychromies_of` at the click. Rows
 * and lookup therefore have to use the same filter and order.
 */
#include "shadow-ui/xcomponents/shadow_ui_polychromy_select/shadow_ui_polychromy_select.h"

#include <memory>

#include <fmt/format.h>
#include <string>

#include "headless/components/popover/popover_root.h"
#include "loom/app/redraw_windows.h"
#include "loom/text/span.h"
#include "shadow-ui/components/select/select_content.h"
#include "shadow-ui/components/select/select_trigger.h"
#include "xlog/xlog.h"

namespace shadow_ui::xcomponents::shadow_ui_polychromy_select {

namespace {

using loom::app::App;
using loom::window::Window;
using theme::shadow_ui::ThemeMode;
namespace hp = headless::components::popover;
namespace hs = headless::components::select;
using components::select::SelectContent;

// The scheme's name serves as element id, label and, after "SelectItem-", as bounds name. The
// click handler keeps a position and not a pointer, since the Theme's list may change while the
// popover is open.
hs::SelectItem scheme_item(std::size_t position, const xstd::SharedString& name, ThemeMode mode, PolychromyChange on_change) {
  hs::SelectItem item;
  item.element_id = loom::element::ElementId::name(name);
  item.children = std::make_shared<const std::function<loom::element::AnyElement(const hs::SelectItem&, Window&, App&)>>(
      [name, bounds = "SelectItem-" + std::string(name.view())](const hs::SelectItem&, Window&, App&) {
        auto d = loom::components::div().child(loom::text::span(name));
        d.interactivity.bounds_name = bounds;
        return std::move(d).into_element();
      });
  item.on_click = std::make_shared<const std::function<void(const loom::components::ClickEvent&, Window&, App&)>>(
      [position, mode, on_change = std::move(on_change)](const loom::components::ClickEvent&, Window&, App& app) {
        choose_polychromy(position, mode, on_change, app);
      });
  return item;
}

}  // namespace

// The pointers lead into `theme.polychromies` and go stale when that list changes or the theme
// goes away, so use them at once. Positions count within the mode: with light A, dark B, light C
// and dark D, the dark list is B, D, and position 1 means D.
std::vector<const theme::ShadowUIPolychromy*> polychromies_of(const theme::Theme& theme, ThemeMode mode) {
  std::vector<const theme::ShadowUIPolychromy*> out;
  for (const auto& scheme : theme.polychromies) {
    if (scheme.theme_mode == mode) out.push_back(&scheme);
  }
  return out;
}

void choose_polychromy(std::size_t position, ThemeMode mode, const PolychromyChange& on_change, App& app) {
  // Stays empty when the position is out of range, which is how the code after the update knows
  // that nothing was chosen.
  std::optional<xstd::SharedString> chosen;
  app.update_global<theme::Theme>([&](theme::Theme& t, App&) {
    auto schemes = polychromies_of(t, mode);
    if (position >= schemes.size()) return;
    // A copy, because the pointer leads into the very Theme that `set_polychromy` is about to
    // change.
    const theme::ShadowUIPolychromy scheme = *schemes[position];
    XLOG_DEBUG(kTarget, "shadow_ui_polychromy_name={}", scheme.name.view());
    XLOG_DEBUG(kTarget, "theme_mode={}", mode);
    t.set_polychromy(mode, scheme);
    chosen = scheme.name;
  });
  // Called after the Theme update has ended, so the callback can use the app and already finds the
  // new scheme in place. An empty callback is skipped.
  if (chosen && on_change) on_change(*chosen, app);
  loom::app::defer_redraw_all_windows(app);
}

loom::element::AnyElement shadow_ui_polychromy_select(loom::element::ElementId root_id, ThemeMode mode,
                                                      PolychromyChange on_change, App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  const auto& active = mode == ThemeMode::Dark ? t.dark_polychromy : t.light_polychromy;
  // The trigger's id derives from `root_id`, so this has to come before `root_id` is moved into
  // the popover root.
  auto trigger = components::select::SelectTrigger::make(loom::element::ElementId::named_child(root_id, "Trigger"));
  trigger.button.base->focusable = true;
  trigger.button.base->tab_stop = true;
  trigger.button.base->tab_index = 0;
  trigger.button.base->bounds_name = fmt::format("PolychromySelect-{}", mode);
  components::select::SelectTrigger labelled = std::move(trigger).text(active.name);

  hp::PopoverRoot<SelectContent> root(std::move(root_id));
  root.anchor = hp::component_anchor(loom::geometry::Corner::BottomLeft);
  // The shared pointer lets the closure be copied while all copies hold one trigger. Calling it
  // moves that trigger out, so it can serve a single build.
  root.trigger = [held = std::make_shared<components::select::SelectTrigger>(std::move(labelled))](
                     loom::entity::Entity<hp::PopoverRootRenderer> renderer, hp::ContentBuilder<SelectContent> builder) mutable {
    // The keyboard listener gets copies of the renderer and builder; the mouse listener comes last
    // and may take them by move.
    held->button.base->click_listeners.push_back(hp::popover_keyboard_open_listener<SelectContent>(renderer, builder));
    held->button.base->mouse_down_listeners.push_back(hp::popover_open_listener<SelectContent>(std::move(renderer), std::move(builder)));
    return std::move(*held).into_element();
  };
  root.content_builder = hp::make_content_builder<SelectContent>(
      [mode, on_change = std::move(on_change)](Window&, App& app) -> std::optional<loom::entity::Entity<SelectContent>> {
        // Looked up again when the content is built, so a scheme changed since the trigger was
        // made is marked correctly.
        const theme::Theme& t = app.global<theme::Theme>();
        const auto& active = mode == ThemeMode::Dark ? t.dark_polychromy : t.light_polychromy;
        auto schemes = polychromies_of(t, mode);
        auto content = SelectContent::new_entity(app);
        content.update(app, [&](SelectContent& c, auto&) {
          auto list = c.list->borrow_mut();
          components::select::soft_rows(*list);
          components::select::primary_panel(*list);
          for (std::size_t i = 0; i < schemes.size(); ++i) {
            // Each row gets its own copy of `on_change`, and `i` must stay the index within this
            // mode's list, as the click passes it to `choose_polychromy`.
            list->entries.push_back(hs::SelectEntry::of_item(scheme_item(i, schemes[i]->name, mode, on_change)));
            // If two schemes of the mode share a name, the later one ends up marked; if none
            // matches, both indices keep their defaults.
            if (schemes[i]->name.view() == active.name.view()) {
              list->selected_index = i;
              list->focused_index = i;
            }
          }
        });
        return content;
      });
  return std::move(root).into_element();
}

}  // namespace shadow_ui::xcomponents::shadow_ui_polychromy_select
