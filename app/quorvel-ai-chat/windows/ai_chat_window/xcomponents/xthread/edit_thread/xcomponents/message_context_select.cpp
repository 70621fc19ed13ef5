/*
 * Words a message context limit and builds the list to pick one from. The same label function
 * serves the trigger and the rows, so a chosen row and the closed select read alike. The list has
 * twelve rows in a fixed order, the unlimited one and then 0 to 10, and the selected index relies
 * on that order.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/message_context_select.h"

#include <memory>

#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/select_rows.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::message_context_select {

using quorvel_ui::components::select::SelectContent;

std::string message_context_limit_label(const std::optional<std::int64_t>& limit) {
  if (!limit) return "All previous messages";
  if (*limit == 0) return "No messages";
  if (*limit == 1) return "Last 1 message";
  return "Last " + std::to_string(*limit) + " messages";
}

loom::app::Entity<SelectContent> message_context_select(std::optional<std::int64_t> limit, Choose choose, loom::app::App& app) {
  auto content = SelectContent::new_entity(app);
  // Every row's handler shares this one callback and keeps it alive after the function has
  // returned.
  auto shared = std::make_shared<Choose>(std::move(choose));
  content.update(app, [&](SelectContent& c, auto&) {
    std::optional<std::size_t> selected;
    // Row 0 is the unlimited one, so a limit sits one row further down: 0 is at index 1 and 3 at
    // index 4. A limit of 25, or a negative one, marks no row.
    if (!limit) selected = 0;
    else if (*limit >= 0 && *limit <= 10) selected = static_cast<std::size_t>(*limit) + 1;
    c.set_selected_index(selected);
    c.push_item(named_select_item(
        xstd::SharedString::from_static("AllPreviousMessages"), xstd::SharedString(message_context_limit_label(std::nullopt)),
        "message_context_item_all", [shared](loom::window::Window&, loom::app::App& a) { (*shared)(std::nullopt, a); }));
    for (std::int64_t n = 0; n <= 10; ++n) {
      auto item = named_select_item(
          xstd::SharedString::from_static(""), xstd::SharedString(message_context_limit_label(n)),
          "message_context_item_" + std::to_string(n), [shared, n](loom::window::Window&, loom::app::App& a) { (*shared)(n, a); });
      // The numbered rows are all given the same name, so the integer id is what tells them apart.
      item.element_id = loom::element::ElementId::integer(static_cast<std::uint64_t>(n));
      c.push_item(std::move(item));
    }
  });
  return content;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::message_context_select
