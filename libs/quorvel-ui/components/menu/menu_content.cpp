#include "quorvel-ui/components/menu/menu_content.h"

#include "headless/components/kit_content.h"
#include "loom/components/any_view_render.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/menu/menu_content.h"
#include "shadow-ui/components/select/select_content.h"

namespace quorvel_ui::components::menu {

namespace hm = headless::components::menu;

loom::entity::Entity<MenuContent> MenuContent::new_entity(loom::app::App& app) {
  auto list = hm::menu_content::new_list_state();
  auto popover = headless::components::popover::new_popover_content(app);
  auto inner = hm::MenuContent::new_entity(list, popover, app);
  return app.new_entity<MenuContent>([&](loom::app::Context<MenuContent>& cx) {
    MenuContent content {list, popover, inner, std::nullopt, {}};
    content.observing = cx.observe(
        inner, [](MenuContent&, loom::entity::Entity<hm::MenuContent>, loom::app::Context<MenuContent>& cx) { cx.notify(); });
    return content;
  });
}

void MenuContent::push_item(hm::MenuItem item) { list->borrow_mut()->entries.push_back(hm::MenuEntry::of_item(std::move(item))); }
void MenuContent::push_separator() { list->borrow_mut()->entries.push_back(hm::MenuEntry::separator()); }
void MenuContent::soft_variant() { list->borrow_mut()->appearance[0] = 1; }
void MenuContent::set_size(std::uint8_t size) { list->borrow_mut()->appearance[2] = size; }
loom::focus::FocusHandle MenuContent::focus_handle() const { return popover->borrow_mut()->focus_handle; }

loom::element::AnyElement MenuContent::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  return headless::components::render_kit_content(inner, app, [&](hm::MenuContent& c) {
    auto l = c.list->borrow_mut();
    if (shadow_ui_kit(theme)) {
      shadow_ui::components::select::shadow_ui_menu_content_styles(*l, theme);
    } else {
      radicle::components::menu::radicle_menu_content_styles(*l, l->appearance[2], theme);
    }
    prepend_modifiers(l->content_style, style_modifiers);
  });
}

hm::MenuItem menu_item(xstd::SharedString label, std::function<void(loom::window::Window&, loom::app::App&)> on_choose,
                       std::source_location where) {
  hm::MenuItem item;
  item.element_id = loom::element::ElementId::code_location(where);
  item.children = std::make_shared<const std::function<loom::element::AnyElement(const hm::MenuItem&, loom::window::Window&,
                                                                                 loom::app::App&)>>(
      [label = std::move(label)](const hm::MenuItem&, loom::window::Window&, loom::app::App&) { return loom::text::span(label); });
  if (on_choose) {
    item.on_click = std::make_shared<const std::function<void(const loom::components::ClickEvent&, loom::window::Window&,
                                                              loom::app::App&)>>(
        [on_choose = std::move(on_choose)](const loom::components::ClickEvent&, loom::window::Window& w, loom::app::App& a) {
          on_choose(w, a);
        });
  }
  return item;
}

void prepend_modifiers(loom::style::StyleModifiers& list, const loom::style::StyleModifiers& first) {
  if (!first || first->empty()) return;
  std::vector<loom::style::StyleModifier> joined = *first;
  if (list) joined.insert(joined.end(), list->begin(), list->end());
  list = std::move(joined);
}

}  // namespace quorvel_ui::components::menu
