/*
 * Builds the application's drawer: an entity whose setters fill a state cell shared with the
 * headless drawer, and whose render() dresses that state for the Theme's kit. Callers give plain
 * builders taking a window and an app; the setters wrap them into the shapes the headless state
 * expects. The free functions style the sections and build a header whose close button dismisses
 * the drawer through a weak renderer handle.
 */
#include "quorvel-ui/components/drawer/drawer_content.h"

#include "loom/components/any_view_render.h"
#include "headless/components/kit_style.h"
#include "headless/components/tooltip/tooltip.h"
#include "headless/style_steps.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/kit.h"
#include "radicle/components/drawer/drawer_content.h"
#include "shadow-ui/components/drawer/drawer_content.h"
#include "shadow-ui/components/form/form.h"

namespace quorvel_ui::components::drawer {

namespace hd = headless::components::drawer;
namespace hp = headless::components::popover;

loom::entity::Entity<DrawerContent> DrawerContent::new_entity(loom::app::App& app) {
  return popover::new_kit_switched_content<DrawerContent, hd::DrawerContent>(
      headless::components::SharedCell<hd::DrawerState>::make(), &DrawerContent::drawer, app);
}

void DrawerContent::set_side(hp::DrawerPlacement side) { drawer->borrow_mut()->placement = side; }

void DrawerContent::set_header(Builder header) {
  // The headless drawer also passes its own state to the header builder; the wrapper drops that
  // argument. An empty builder becomes a null pointer, which clears an earlier header.
  drawer->borrow_mut()->header =
      header ? std::make_shared<const std::function<loom::element::AnyElement(const hd::DrawerStateRc&, loom::window::Window&,
                                                                              loom::app::App&)>>(
                   [header = std::move(header)](const hd::DrawerStateRc&, loom::window::Window& w, loom::app::App& a) {
                     return header(w, a);
                   })
             : nullptr;
}

void DrawerContent::set_body(Builder body) {
  // Tested before wrapping: the lambda below is never empty itself, so an empty body wrapped in it
  // would throw std::bad_function_call when the drawer builds its sections.
  if (!body) {
    drawer->borrow_mut()->sections = nullptr;
    return;
  }
  drawer->borrow_mut()->sections =
      std::make_shared<const std::function<std::vector<loom::components::Div>(const hd::DrawerStateRc&, loom::window::Window&,
                                                                              loom::app::App&)>>(
          [body = std::move(body)](const hd::DrawerStateRc&, loom::window::Window& w, loom::app::App& a) {
            std::vector<loom::components::Div> out;
            // The state wants a list of sections, so the whole body becomes a single div in a list
            // of one. The body builder runs anew each time the sections are asked for.
            out.push_back(loom::components::div().child(body(w, a)));
            return out;
          });
}

loom::entity::WeakEntity<hp::PopoverContentRenderer> DrawerContent::dismiss_target() const { return hp::expect_root_handle(popover); }

loom::element::AnyElement DrawerContent::render(loom::window::Window& window, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  return popover::render_kit_switched(*this, app, [&](hd::DrawerContent& c, auto&& caller_first) {
    auto d = hd::drawer_content_state_mut(c);
    if (shadow_ui_kit(theme)) {
      // This kit's styles also need the window; the other's depend on size and theme alone.
      shadow_ui::components::drawer::shadow_ui_drawer_content_styles(*d, size, theme, window);
    } else {
      radicle::components::drawer::radicle_drawer_content_styles(*d, size, theme);
    }
    // Must follow the kit's styles, since it works on the content style they have just filled in.
    caller_first(d->content_style);
  });
}

loom::components::Div drawer_top_section_style(loom::components::Div div, std::uint8_t size, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  auto& s = *div.interactivity.base_style;
  if (shadow_ui_kit(t)) {
    // The size is capped at 4 for the padding step, so 6 is treated as 4. The title style is
    // applied to the result, so it has the last word where both set the same field. The other kit
    // gets the size uncapped.
    s = headless::drawer_top_section_padding_style(std::move(s), std::min<std::uint8_t>(size, 4), t.space);
    s = shadow_ui::components::form::shadow_ui_drawer_title(std::move(s), t);
  } else {
    s = radicle::components::drawer::radicle_drawer_top_section(std::move(s), size, t);
  }
  return div;
}

loom::components::Div drawer_content_section_style(loom::components::Div div, std::uint8_t size, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  auto& s = *div.interactivity.base_style;
  // Sizes 0 and 1 take the first spacing step and every larger size the second, so size 3 uses
  // t.space[1]. Only top and bottom are set; the div's side padding stays as it was.
  const float pad = t.space[size <= 1 ? 0 : 1];
  s.padding.top = headless::components::kit_style::px_definite(pad);
  s.padding.bottom = headless::components::kit_style::px_definite(pad);
  return div;
}

loom::element::AnyElement drawer_header(xstd::SharedString title,
                                        const loom::entity::WeakEntity<headless::components::popover::PopoverContentRenderer>& target,
                                        std::uint8_t size, loom::app::App& app) {
  auto close = button::Button::make();
  close.button.variant = button::ButtonVariant::Ghost;
  close.inner().tooltip = headless::components::tooltip::close_tooltip();
  // The target arrives by reference but is captured by copy, because the click comes long after
  // this call has returned.
  close.inner().click_listeners.push_back([target](const loom::components::ClickEvent&, loom::window::Window&, loom::app::App& a) {
    headless::components::popover::emit_on_renderer(target, headless::components::popover::PopoverEvent::dismiss(), a);
  });
  // The title is added before the button, so the close icon follows it in the row.
  return drawer_top_section_style(loom::components::div(), size, app)
      .child(loom::text::span(std::move(title)))
      .child(std::move(close).icon(tabler_icons::TablerIcon::X).into_element())
      .into_element();
}

}  // namespace quorvel_ui::components::drawer
