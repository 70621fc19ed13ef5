#include "quorvel-ui/components/select/select_content.h"

#include "headless/components/kit_content.h"
#include "loom/components/any_view_render.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/kit.h"
#include "quorvel-ui/components/menu/menu_content.h"
#include "radicle/components/select/select_content.h"
#include "shadow-ui/components/select/select_content.h"

namespace quorvel_ui::components::select {

namespace hs = headless::components::select;

loom::entity::Entity<SelectContent> SelectContent::new_entity(loom::app::App& app) {
  auto list = hs::select_content::new_list_state();
  auto popover = headless::components::popover::new_popover_content(app);
  auto inner = hs::SelectContent::new_entity(list, popover, app);
  return app.new_entity<SelectContent>([&](loom::app::Context<SelectContent>& cx) {
    SelectContent content {list, popover, inner, std::nullopt, {}};
    // The inner list's changes (highlight, rows) redraw this view too.
    content.observing = cx.observe(
        inner, [](SelectContent&, loom::entity::Entity<hs::SelectContent>, loom::app::Context<SelectContent>& cx) { cx.notify(); });
    return content;
  });
}

void SelectContent::push_item(hs::SelectItem item) { list->borrow_mut()->entries.push_back(hs::SelectEntry::of_item(std::move(item))); }

void SelectContent::set_selected_index(std::optional<std::size_t> index) {
  auto l = list->borrow_mut();
  l->selected_index = index;
  l->focused_index = index;
}

void SelectContent::set_size(std::uint8_t size) { list->borrow_mut()->appearance[1] = size; }

loom::element::AnyElement SelectContent::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  return headless::components::render_kit_content(inner, app, [&](hs::SelectContent& c) {
    auto l = c.list->borrow_mut();
    if (shadow_ui_kit(theme)) {
      shadow_ui::components::select::shadow_ui_select_content_styles(*l, theme);
    } else {
      radicle::components::select::radicle_select_content_styles(*l, l->appearance[1], theme);
    }
    menu::prepend_modifiers(l->content_style, style_modifiers);
  });
}

hs::SelectItem select_item(xstd::SharedString value_id, xstd::SharedString label,
                           std::function<void(loom::window::Window&, loom::app::App&)> on_choose) {
  hs::SelectItem item;
  item.element_id = loom::element::ElementId::name(std::move(value_id));
  item.children = std::make_shared<const std::function<loom::element::AnyElement(const hs::SelectItem&, loom::window::Window&,
                                                                                 loom::app::App&)>>(
      [label = std::move(label)](const hs::SelectItem&, loom::window::Window&, loom::app::App&) { return loom::text::span(label); });
  if (on_choose) {
    item.on_click = std::make_shared<const std::function<void(const loom::components::ClickEvent&, loom::window::Window&,
                                                              loom::app::App&)>>(
        [on_choose = std::move(on_choose)](const loom::components::ClickEvent&, loom::window::Window& w, loom::app::App& a) {
          on_choose(w, a);
        });
  }
  return item;
}

loom::style::StyleModifier min_width_12_rems_modifier() {
  return loom::style::modifier([](loom::style::StyleRefinement r) {
    r.min_size.width = loom::geometry::Length(loom::geometry::FixedLength::rems(12));
    return r;
  });
}

}  // namespace quorvel_ui::components::select
