/*
 * Adapts the general model picker to the settings drawers. It dresses a select trigger, wraps
 * `choose` in the handler type the picker expects, and hands both over with the current selection
 * and the model list from the app state. The stored ids travel beside `selected`, which can be
 * empty when the stored pair is not in the list.
 */
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/provider_model_select.h"

#include "ai-ui/components/provider_model_select/provider_model_select_root.h"
#include "quorvel-ui/components/select/select_trigger.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::provider_model_select {

using quorvel_ui::components::select::SelectTrigger;
namespace pms = ai_ui::components::provider_model_select;

loom::element::AnyElement provider_model_select(const std::optional<ai::provider::ProviderModel>& selected,
                                                const std::optional<xstd::SharedString>& provider_id,
                                                const std::optional<xstd::SharedString>& model_id,
                                                const loom::app::Entity<app::app_state::AppState>& app_state, Choose choose,
                                                loom::app::App& app) {
  auto trigger = SelectTrigger::make();
  trigger.inner().bounds_name = kModelSelectBounds;
  trigger.style_mut().justify_content = loom::style::AlignContent::FlexStart;
  (void)std::move(trigger).set_value_with_flags(10);
  // Owns `choose`, because a pick comes after this function has returned. The window is dropped,
  // as `choose` takes only the two ids and the app.
  pms::ProviderModelSelectHandler on_select = [choose = std::move(choose)](const xstd::SharedString& p, const xstd::SharedString& m,
                                                                           loom::window::Window&, loom::app::App& a) {
    choose(p, m, a);
  };
  // The trigger is moved away here, so its bounds name and style have to be set before. The model
  // list is read from the app state at this point, when the select is built.
  return pms::provider_model_select_root(
      std::move(trigger), {selected, provider_id, model_id, app_state.read(app).provider_models, std::move(on_select)}, app,
      loom::geometry::Corner::BottomLeft);
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::provider_model_select
