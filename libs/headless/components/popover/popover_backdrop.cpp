/*
 * Renders the window-sized layer behind a popover and turns a click on it into a Dismiss event.
 * Each render builds a div, passes it through the decorator held in the PopoverElements global,
 * then sets size and opacity itself and anchors the result at the window origin. A click only asks
 * for closing: the event goes to the renderer entity, and no overlay is removed here.
 */
#include "headless/components/popover/popover_backdrop.h"

#include "headless/components/popover/anchored_element.h"
#include "headless/components/popover/popover_elements.h"
#include "xlog/xlog.h"

namespace headless::components::popover {

namespace {
constexpr const char* kBackdropTarget = "headless::components::popover::popover_backdrop::popover_backdrop";
}

PopoverBackdrop popover_backdrop_from_entity(const loom::entity::WeakEntity<PopoverContentRenderer>& renderer) {
  XLOG_DEBUG(kBackdropTarget, "popover_backdrop_from_entity, entity_id={}", renderer.entity_id().debug());
  return PopoverBackdrop(renderer);
}

color::Hsla modal_backdrop_color() { return {0, 0, 0, 0.3f}; }

loom::element::AnyElement PopoverBackdrop::render(loom::window::Window& window, loom::app::App& app) {
  // Copies the shared pointer, so the decorator outlives the call below even if the global is
  // given another one meanwhile.
  const auto decorator = app.global<PopoverElements>().backdrop;
  float opacity = m_dismissing ? 0.0f : 1.0f;
  // A motion value overrides the dismissing flag: at 0.4 the opacity is 0.4 even while dismissing.
  if (m_motion_value) opacity = m_motion_value->read(app).current();

  // NOTE: the builders return the div itself; each step moves it into a
  // new value, since assigning a div to itself would empty it.
  loom::components::Div div = loom::components::div()
                                  .with_id(loom::element::ElementId::name("PopoverBackdrop"))
                                  .block_mouse(loom::window::HitboxBlocking::BlockAll)
                                  .on_click([renderer = m_renderer](const loom::components::ClickEvent&,
                                                                    loom::window::Window&, loom::app::App& app) {
                                    XLOG_DEBUG(kBackdropTarget, "on click, entity_id={}", renderer.entity_id().debug());
                                    emit_on_renderer(renderer, PopoverEvent::dismiss(), app);
                                  });
  div.interactivity.bounds_name = "popoever_backdrop_test_id";
  if (m_background) div.interactivity.base_style->background = loom::style::Background::solid(*m_background);
  if (decorator) div = (*decorator)(std::move(div), window, app);
  const auto viewport = window.viewport_size();
  // Taken after the decorator, whose div replaces the earlier one; the size and opacity written
  // here override what it set.
  auto& s = *div.interactivity.base_style;
  s.size.width = loom::geometry::Length(viewport.width);
  s.size.height = loom::geometry::Length(viewport.height);
  s.opacity = opacity;
  return anchored_at_window_origin(std::move(div).into_element()).into_element();
}

}  // namespace headless::components::popover
