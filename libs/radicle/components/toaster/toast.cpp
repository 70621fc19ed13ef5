#include "radicle/components/toaster/toast.h"

#include "headless/components/kit_style.h"
#include "headless/components/toast_frame.h"
#include "loom/app/app.h"
#include "radicle/components/button/button.h"
#include "radicle/components/icon/icon.h"

namespace radicle::components::toaster {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;

}  // namespace

void fill_toast_box(StyleRefinement& r, const theme::Theme& t) {
  headless::components::toast_frame(r);
  ks::set_corner_radii(r, t.radius_steps[3]);
  headless::components::border_all(r, 1);
  r.background = ks::solid(theme::Theme::panel_background(t.scales));
  r.box_shadow = ks::with_level({}, theme::Theme::overlay_shadows(t.scales)[2]);
}

void radicle_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& t) {
  toast.style_modifiers =
      loom::style::StyleModifiers { { ks::refining_in_place([&](StyleRefinement& r) { fill_toast_box(r, t); }) } };
  toast.close_button = std::make_shared<const std::function<headless::components::button::Button(loom::window::Window&, loom::app::App&)>>(
      [](loom::window::Window&, loom::app::App& app) {
        auto b = headless::components::toast_close_button(
            loom::element::ElementId::code_location(), radix_icons::radix_icon_asset_path(radix_icons::RadixIcon::Cross2),
            button::kIconSide);
        // The radix cross drawn as the kit draws its icons.
        b.children = {};
        b.children.push_back(icon::radicle_icon(radix_icons::RadixIcon::Cross2, button::kIconSide));
        return button::radicle_button_styles(std::move(b), app.global<theme::Theme>());
      });
}

loom::entity::Entity<Toast> Toast::new_entity(headless::components::toaster::ToastStateRc state, loom::app::App& app) {
  auto content = headless::components::toaster::Toast::new_entity(std::move(state), app);
  return headless::components::new_kit_content<Toast>(std::move(content), app, [](Toast&) {});
}

loom::element::AnyElement Toast::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  return headless::components::render_kit_content(content, app, [&](headless::components::toaster::Toast& c) {
    radicle_toast_styles(*c.state->borrow_mut(), t);
  });
}

}  // namespace radicle::components::toaster
