#pragma once
// The application's popover roots: the headless root (content built on
// press, an overlay of the window's WindowRoot, its placement refreshed
// every frame, focus taken and given back) made at the caller's source
// location for each kind of floating surface, and the triggers made of the
// application's buttons (a press opens, and enter or space on a focused one).
//
//   auto root = popover_root_new_select<SelectContent>();
//   root.trigger = select_root_trigger<SelectContent>(std::move(trigger));
//   root.content_builder = make_content_builder<SelectContent>(build_list);
//   row.child(std::move(root).into_element());

#include <source_location>

#include "headless/components/popover/popover_root.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/select/select_trigger.h"

namespace quorvel_ui::components::popover {

using headless::components::popover::ContentBuilder;
using headless::components::popover::make_content_builder;
using headless::components::popover::PopoverAnchor;
using headless::components::popover::PopoverAnchorType;
using headless::components::popover::PopoverContent;
using headless::components::popover::PopoverRoot;
using headless::components::popover::PopoverTrigger;

// A root at the call site with the placement of its kind.
template <PopoverContent T>
PopoverRoot<T> popover_root_of(PopoverAnchor anchor, std::source_location where) {
  PopoverRoot<T> root(loom::element::ElementId::code_location(where));
  root.anchor = anchor;
  return root;
}

// A list against its trigger; `corner` 0 (top-left) opens it above the
// trigger, 2 (bottom-left) below.
template <PopoverContent T>
PopoverRoot<T> popover_root_new_select(std::source_location where = std::source_location::current(),
                                       loom::geometry::Corner corner = loom::geometry::Corner::TopLeft) {
  return popover_root_of<T>(headless::components::popover::component_anchor(corner), where);
}

// A centred box.
template <PopoverContent T>
PopoverRoot<T> popover_root_new_dialog(std::source_location where = std::source_location::current()) {
  PopoverAnchor a;
  a.popover_anchor_type = PopoverAnchorType::Center;
  return popover_root_of<T>(a, where);
}

// A panel against the right edge; its content may name another side.
template <PopoverContent T>
PopoverRoot<T> popover_root_new_drawer(std::source_location where = std::source_location::current()) {
  PopoverAnchor a;
  a.popover_anchor_type = PopoverAnchorType::Drawer;
  return popover_root_of<T>(a, where);
}

// A menu opened by a right-click, at the pointer.
template <PopoverContent T>
PopoverRoot<T> popover_root_new_context_menu(std::source_location where = std::source_location::current()) {
  PopoverAnchor a;
  a.popover_anchor_type = PopoverAnchorType::Position;
  return popover_root_of<T>(a, where);
}

// The root's press listener on an element base of the application's.
template <PopoverContent T, class Component>
PopoverTrigger<T> component_trigger(Component component) {
  return [c = std::make_shared<Component>(std::move(component))](
             loom::entity::Entity<headless::components::popover::PopoverRootRenderer> renderer,
             ContentBuilder<T> builder) mutable {
    c->inner().click_listeners.push_back(headless::components::popover::popover_keyboard_open_listener<T>(renderer, builder));
    c->inner().mouse_down_listeners.push_back(
        headless::components::popover::popover_open_listener<T>(std::move(renderer), std::move(builder)));
    return std::move(*c).into_element();
  };
}

template <PopoverContent T>
PopoverTrigger<T> button_root_trigger(button::Button b) {
  return component_trigger<T>(std::move(b));
}

template <PopoverContent T>
PopoverTrigger<T> select_root_trigger(select::SelectTrigger t) {
  return component_trigger<T>(std::move(t));
}

}  // namespace quorvel_ui::components::popover
