/*
 * Fills a SelectContent entity with one row per reasoning effort and preselects the row of the
 * effort passed in. Rows come from named_select_item, and their handlers share one heap-held
 * callback, so it lives as long as a row does.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/reasoning_effort_select.h"

#include <memory>
#include <string>

#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/select_rows.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::reasoning_effort_select {

using models::thread::ReasoningEffort;
using quorvel_ui::components::select::SelectContent;

loom::app::Entity<SelectContent> reasoning_effort_select(ReasoningEffort effort, Choose choose, loom::app::App& app) {
  auto content = SelectContent::new_entity(app);
  auto shared = std::make_shared<Choose>(std::move(choose));
  content.update(app, [&](SelectContent& c, auto&) {
    // Indexed by the effort's numeric value, giving its row in the push order below: value 3 marks
    // row 0, value 0 marks row 1. The mask keeps the index inside the four entries.
    constexpr std::size_t kPosition[] = {1, 2, 3, 0};
    c.set_selected_index(kPosition[static_cast<std::uint8_t>(effort) & 3]);
    for (ReasoningEffort e : {ReasoningEffort::None, ReasoningEffort::One, ReasoningEffort::Two, ReasoningEffort::Three}) {
      auto id = models::thread::reasoning_effort_text(e).value_or(xstd::SharedString::from_static("NoReasoning"));
      // Built before id is moved into the row.
      std::string bounds = "reasoning_effort_item_" + std::string(id.view());
      c.push_item(named_select_item(std::move(id), xstd::SharedString::from_static(models::thread::reasoning_effort_label(e)),
                                    std::move(bounds), [shared, e](loom::window::Window&, loom::app::App& a) { (*shared)(e, a); }));
    }
  });
  return content;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::reasoning_effort_select
