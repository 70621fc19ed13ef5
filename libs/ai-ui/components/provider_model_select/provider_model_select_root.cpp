/*
 * Joins the dressed trigger and the model list into one popover element. The trigger is rendered
 * once, during the call, while the content comes from a callback that runs later and so owns the
 * ids, the list entity and the handler it needs from the pick.
 */
#include "ai-ui/components/provider_model_select/provider_model_select_root.h"

#include "ai-ui/components/provider_model_select/provider_model_select_trigger.h"
#include "quorvel-ui/components/popover/popover_root.h"

namespace ai_ui::components::provider_model_select {

using quorvel_ui::components::search_select::SearchSelectContent;
namespace pop = quorvel_ui::components::popover;

loom::element::AnyElement provider_model_select_root(quorvel_ui::components::select::SelectTrigger trigger, ProviderModelPick pick,
                                                     loom::app::App& app, loom::geometry::Corner corner,
                                                     std::source_location where) {
  // The pointer into pick serves this call only; the moves below leave pick.selected alone.
  trigger = provider_model_select_trigger::render(std::move(trigger), pick.selected ? &*pick.selected : nullptr, app);
  auto root = pop::popover_root_new_select<SearchSelectContent>(where, corner);
  // The trigger gives way in a row too narrow for it.
  root.style.display = loom::style::Display::Flex;
  root.style.min_size.width = loom::geometry::Length(loom::geometry::px(0));
  root.trigger = pop::select_root_trigger<SearchSelectContent>(std::move(trigger));
  root.content_builder = pop::make_content_builder<SearchSelectContent>(
      [provider_id = std::move(pick.provider_id), model_id = std::move(pick.model_id), models = std::move(pick.provider_models),
       on_select = std::move(pick.on_select)](loom::window::Window& w, loom::app::App& a) {
        // The captures are copied rather than moved out, because the next opening runs the same
        // callback again.
        return std::optional(ProviderModelSelectContent {provider_id, model_id, models, on_select}.build(w, a));
      });
  return std::move(root).into_element();
}

}  // namespace ai_ui::components::provider_model_select
