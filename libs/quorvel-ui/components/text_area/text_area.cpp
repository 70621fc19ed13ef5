/*
 * Wraps the headless text area and dresses it only at layout. make and named differ just in the
 * element id they give it; request_layout then has the Theme's kit style the config in place and
 * moves the area out, so a TextArea is good for one layout.
 */
#include "quorvel-ui/components/text_area/text_area.h"

#include "quorvel-ui/components/kit.h"
#include "radicle/components/text_area/text_area.h"
#include "shadow-ui/components/text_area/text_area.h"
#include "xstd/panic.h"

namespace quorvel_ui::components::text_area {

TextArea TextArea::make(std::source_location where) {
  TextArea a;
  a.area = headless::components::text_area::TextArea::make(loom::element::ElementId::code_location(where));
  return a;
}

// The id depends on the name alone, so the same name gives the same id from different call sites,
// where make would give different ones.
TextArea TextArea::named(xstd::SharedString name) {
  TextArea a;
  a.area = headless::components::text_area::TextArea::make(
      loom::element::ElementId::named_child(loom::element::ElementId::name(std::move(name)), "TextInputState"));
  return a;
}

loom::components::Interactivity& TextArea::inner() {
  if (!area.field.config.base) xstd::panic("default option value must be present");
  return *area.field.config.base;
}

std::pair<loom::element::LayoutId, loom::components::DelegatingElement::RequestLayoutState> TextArea::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  // The styles go into the area's own config, so they must be applied before the move below.
  if (shadow_ui_kit(theme)) {
    shadow_ui::components::text_area::shadow_ui_text_area_styles(area.config(), appearance, theme);
  } else {
    radicle::components::text_area::radicle_text_area_styles(area.config(), appearance, theme);
  }
  return layout_child(std::move(area).into_element(), window, app);
}

}  // namespace quorvel_ui::components::text_area
