#pragma once
// The select at the end of a settings row: a popover root of the select
// kind around the application's select trigger (showing the current
// value), whose list is built afresh each time it opens from what the
// entities and the Theme hold then: the items in order, each keyed by its
// value text, and the current value marked. A choice runs the item's
// callback and closes the list.
//
//   row.child(settings_select(ElementId::code_location(), std::move(trigger), [state](App& app) {
//     SettingsSelectList list;
//     list.items.push_back({"Light", "Light", [](Window&, App&) { ... }});
//     list.selected = 0;
//     return list;
//   }));

#include <functional>
#include <optional>
#include <vector>

#include "loom/app/app.h"
#include "loom/element/element_id.h"
#include "quorvel-ui/components/select/select_trigger.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xsettings {

struct SettingsSelectItem {
  // The item's element id; its row records its bounds as "SelectItem-" and the value.
  xstd::SharedString value;
  xstd::SharedString label;
  std::function<void(loom::window::Window&, loom::app::App&)> on_choose;
};

struct SettingsSelectList {
  std::vector<SettingsSelectItem> items;
  // The current value's place, none when it is not among the items.
  std::optional<std::size_t> selected;
};

using SettingsSelectBuild = std::function<SettingsSelectList(loom::app::App&)>;

// The trigger as a tab stop that opens the list below it on a press, enter or space.
loom::element::AnyElement settings_select(loom::element::ElementId root_id, components::select::SelectTrigger trigger,
                                          SettingsSelectBuild build);

// The position of `value` among `values`, compared byte for byte.
std::optional<std::size_t> position_of(const std::vector<xstd::SharedString>& values, std::string_view value);

}  // namespace quorvel_ui::xsettings
