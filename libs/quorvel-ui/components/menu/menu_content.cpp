/*
 * Builds a command menu whose rows and appearance bytes live in one list cell, shared by this view
 * and the headless menu inside it. The setters write to that cell, and each render dresses it in
 * the Theme's kit before the headless view is drawn.
 */
#include "quorvel-ui/components/menu/menu_content.h"

#include "loom/components/any_view_render.h"
#include "quorvel-ui/components/popover/row_builders.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/menu/menu_content.h"
#include "shadow-ui/components/select/select_content.h"

namespace quorvel_ui::components::menu {

namespace hm = headless::components::menu;

loom::entity::Entity<MenuContent> MenuContent::new_entity(loom::app::App& app) {
  return popover::new_kit_switched_content<MenuContent, hm::MenuContent>(hm::menu_content::new_list_state(), &MenuContent::list,
                                                                          app);
}

void MenuContent::push_item(hm::MenuItem item) { list->borrow_mut()->entries.push_back(hm::MenuEntry::of_item(std::move(item))); }
void MenuContent::push_separator() { list->borrow_mut()->entries.push_back(hm::MenuEntry::separator()); }
void MenuContent::soft_variant() { list->borrow_mut()->appearance[0] = 1; }
// Kept in the cell until render, which passes it to Radicle's styling as the size.
void MenuContent::set_size(std::uint8_t size) { list->borrow_mut()->appearance[2] = size; }
loom::focus::FocusHandle MenuContent::focus_handle() const { return popover->borrow_mut()->focus_handle; }

loom::element::AnyElement MenuContent::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  return popover::render_kit_switched(*this, app, [&](hm::MenuContent& c, auto&& caller_first) {
    auto l = c.list->borrow_mut();
    if (shadow_ui_kit(theme)) {
      shadow_ui::components::select::shadow_ui_menu_content_styles(*l, theme);
    } else {
      radicle::components::menu::radicle_menu_content_styles(*l, l->appearance[2], theme);
    }
    // Has to follow the kit's styling: it puts the caller's modifiers in front of the list the kit
    // has just filled.
    caller_first(l->content_style);
  });
}

hm::MenuItem menu_item(xstd::SharedString label, std::function<void(loom::window::Window&, loom::app::App&)> on_choose,
                       std::source_location where) {
  hm::MenuItem item;
  // Items made by the same source line, as in a loop, get equal ids unless the caller passes its
  // own `where`.
  item.element_id = loom::element::ElementId::code_location(where);
  item.children = popover::text_row_children<hm::MenuItem>(std::move(label));
  // An empty callback leaves `on_click` null.
  item.on_click = popover::row_click(std::move(on_choose));
  return item;
}

}  // namespace quorvel_ui::components::menu
