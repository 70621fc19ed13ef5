#pragma once
// SelectContent: the list a select opens, one headless list dressed at
// every render by the kit the Theme names. The list, its highlight and the
// popover's focus are kept in the shared cells, so a kit switch while the
// list is open redraws it next frame with everything in place. The
// caller's style modifiers on the panel win over the kit's.
//
//   root.content_builder = make_content_builder<SelectContent>([](Window&, App& app) {
//     auto content = SelectContent::new_entity(app);
//     content.update(app, [&](SelectContent& c, auto&) {
//       c.push_item(select_item("light", "Light", on_light));
//       c.set_selected_index(0);
//     });
//     return content;
//   });

#include <cstdint>
#include <functional>
#include <optional>

#include "headless/components/select/select_content.h"
#include "quorvel-ui/components/popover/kit_switched_content.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::select {

class SelectContent : public popover::KitSwitchedContent<headless::components::select::SelectContent> {
 public:
  headless::components::select::SelectListStateRc list;

  static loom::entity::Entity<SelectContent> new_entity(loom::app::App& app);

  void push_item(headless::components::select::SelectItem item);
  void set_selected_index(std::optional<std::size_t> index);
  // The size byte of the panel and its rows (0 to 2).
  void set_size(std::uint8_t size);

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// A row: `value_id` as its element id, the label as its text and
// `on_choose` run when it is clicked or chosen with enter.
headless::components::select::SelectItem select_item(xstd::SharedString value_id, xstd::SharedString label,
                                                     std::function<void(loom::window::Window&, loom::app::App&)> on_choose);

// The panel at least 12 rems wide.
loom::style::StyleModifier min_width_12_rems_modifier();

}  // namespace quorvel_ui::components::select
