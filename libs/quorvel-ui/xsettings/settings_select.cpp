/*
 * Wraps a trigger and a list-building callback into a popover select. Creating the select only
 * stores the callback; when the popover asks for its content, the callback runs against the
 * current application state and its items become rows of a new SelectContent. Item order is kept
 * throughout, because the selected index counts positions in the callback's list.
 */
#include "quorvel-ui/xsettings/settings_select.h"

#include <string>

#include "loom/text/span.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/popover/row_builders.h"
#include "quorvel-ui/components/select/select_content.h"

namespace quorvel_ui::xsettings {

namespace {

using components::select::SelectContent;
namespace hs = headless::components::select;
namespace pop = components::popover;

// Only on_choose is moved out of the item; value and label are passed as they are because the
// row's drawing closure below still needs them.
hs::SelectItem item_of(SettingsSelectItem item) {
  hs::SelectItem row = components::select::select_item(item.value, item.label, std::move(item.on_choose));
  row.children = std::make_shared<const std::function<loom::element::AnyElement(const hs::SelectItem&, loom::window::Window&, loom::app::App&)>>(
      [label = item.label, name = "SelectItem-" + std::string(item.value.view())](const hs::SelectItem&, loom::window::Window&,
                                                                                    loom::app::App&) {
        auto d = loom::components::div().child(loom::text::span(label));
        // For the value "Light" the recorded name is "SelectItem-Light".
        d.interactivity.bounds_name = name;
        return std::move(d).into_element();
      });
  return row;
}

}  // namespace

loom::element::AnyElement settings_select(loom::element::ElementId root_id, components::select::SelectTrigger trigger,
                                          SettingsSelectBuild build) {
  pop::PopoverRoot<SelectContent> root(std::move(root_id));
  root.anchor = headless::components::popover::component_anchor(loom::geometry::Corner::BottomLeft);
  root.trigger = pop::select_root_trigger<SelectContent>(std::move(trigger).set_value_with_flags(0));
  root.content_builder = pop::make_content_builder<SelectContent>(
      [build = std::move(build)](loom::window::Window&, loom::app::App& app) -> std::optional<loom::entity::Entity<SelectContent>> {
        SettingsSelectList list = build(app);
        auto content = SelectContent::new_entity(app);
        content.update(app, [&](SelectContent& c, auto&) {
          // The index refers to list.items, so the loop below must push every item in order;
          // skipping one would shift the mark to another row.
          c.set_selected_index(list.selected);
          for (auto& item : list.items) c.push_item(item_of(std::move(item)));
          loom::style::push_modifier(c.list->borrow_mut()->content_style, components::select::min_width_12_rems_modifier());
        });
        return content;
      });
  return std::move(root).into_element();
}

// Returns the first match: "b" in {"a", "b", "b"} gives 1. An empty vector or an absent value
// gives no position.
std::optional<std::size_t> position_of(const std::vector<xstd::SharedString>& values, std::string_view value) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].view() == value) return i;
  }
  return std::nullopt;
}

}  // namespace quorvel_ui::xsettings
