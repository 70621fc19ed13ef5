/*
 * Makes a select row in two steps: the kit builds the item with its value and handler, then the
 * item's content is replaced by a div that carries a bounds name.
 */
#pragma once
// A row of the drawers' selects: the kit's text row whose label reports
// its bounds under a name ("message_context_item_3", "reasoning_effort_item_TWO").

#include <memory>
#include <string>

#include "headless/components/select/select_content.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/select/select_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents {

inline headless::components::select::SelectItem named_select_item(xstd::SharedString value_id, xstd::SharedString label,
                                                                  std::string bounds_name,
                                                                  std::function<void(loom::window::Window&, loom::app::App&)> on_choose) {
  // The label is copied here because the closure below still needs it.
  auto item = quorvel_ui::components::select::select_item(std::move(value_id), label, std::move(on_choose));
  using Children = std::function<loom::element::AnyElement(const headless::components::select::SelectItem&, loom::window::Window&,
                                                           loom::app::App&)>;
  // The closure owns its label and name, since it runs after this function has returned.
  item.children = std::make_shared<const Children>(
      [label = std::move(label), bounds_name = std::move(bounds_name)](const auto&, loom::window::Window&, loom::app::App&) {
        // Copies the captured strings and moves neither, so repeated calls give the same element.
        auto d = loom::components::div().child(loom::text::span(label));
        d.interactivity.bounds_name = bounds_name;
        return std::move(d).into_element();
      });
  return item;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents
