#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/provider_model_select.h"

#include "ai-icons/ai_icon_svg.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/select/select_trigger.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::provider_model_select {

using quorvel_ui::components::select::SelectTrigger;

loom::element::AnyElement provider_model_select(const std::optional<ai::provider::ProviderModel>& selected,
                                                const loom::app::Entity<app::app_state::AppState>&, Choose, loom::app::App&) {
  auto trigger = SelectTrigger::make();
  trigger.placeholder = xstd::SharedString::from_static("Select model");
  trigger.inner().bounds_name = kModelSelectBounds;
  trigger.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString::from_static("Select model"));
  trigger.style_mut().justify_content = loom::style::AlignContent::FlexStart;
  if (selected) {
    auto icon = ai_icons::ai_icon_svg(ai_icons::provider_ai_icon(selected->provider.icon())).style([](loom::style::StyleRefinement& s) {
      s.size.width = loom::geometry::Length(loom::geometry::px(16));
      s.size.height = loom::geometry::Length(loom::geometry::px(16));
      s.flex_shrink = 0;
    });
    auto row = loom::components::div()
                   .style([](loom::style::StyleRefinement& s) {
                     s.display = loom::style::Display::Flex;
                     s.align_items = loom::style::AlignItems::Center;
                     s.gap.width = loom::geometry::DefiniteLength(loom::geometry::px(8));
                   })
                   .child(std::move(icon).into_element())
                   .child(loom::text::span(selected->model.name()));
    (void)std::move(trigger).child(std::move(row).into_element());
  }
  // NOTE: the list of models comes with the model picker's content.
  return std::move(trigger).set_value_with_flags(10).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread::xcomponents::provider_model_select
