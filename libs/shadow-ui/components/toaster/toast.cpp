#include "shadow-ui/components/toaster/toast.h"

#include "headless/components/kit_style.h"
#include "headless/components/toast_frame.h"
#include "loom/app/app.h"
#include "shadow-ui/components/button/button.h"
#include "shadow-ui/components/icon/icon.h"

namespace shadow_ui::components::toaster {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;

}  // namespace

void fill_toast_box(StyleRefinement& r, const theme::Theme& t) {
  constexpr color::Hsla kShade { 0, 0, 0, 0.1f };
  r.box_shadow = std::vector<loom::style::BoxShadow> { ks::shadow(kShade, 0, 10, 15, -3, false),
                                                       ks::shadow(kShade, 0, 4, 6, -4, false) };
  r.corner_superellipse = 0.5f;
  headless::components::border_all(r, 1);
  r.border_color = ks::hsla(t.polychromy().gray_scale.step(6));
  ks::set_corner_radii(r, t.radius_steps[3]);
  headless::components::toast_frame(r);
  r.background = ks::solid(t.polychromy().muted_scale.step(2));
}

void shadow_ui_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& t) {
  toast.style_modifiers =
      loom::style::StyleModifiers { { ks::refining_in_place([&](StyleRefinement& r) { fill_toast_box(r, t); }) } };
  toast.close_button = std::make_shared<const std::function<headless::components::button::Button(loom::window::Window&, loom::app::App&)>>(
      [](loom::window::Window&, loom::app::App& app) {
        auto b = headless::components::toast_close_button(loom::element::ElementId::code_location(),
                                                          lucide_icons::lucide_icon_asset_path(lucide_icons::LucideIcon::X),
                                                          button::kIconSide);
        // The lucide "x" in place of the frame's plain icon box.
        b.children.front() = icon::lucide_icon(lucide_icons::LucideIcon::X, button::kIconSide).into_element();
        return button::shadow_ui_button_styles(std::move(b), app.global<theme::Theme>());
      });
}

loom::entity::Entity<Toast> Toast::new_entity(headless::components::toaster::ToastStateRc state, loom::app::App& app) {
  auto content = headless::components::toaster::Toast::new_entity(std::move(state), app);
  return headless::components::new_kit_content<Toast>(std::move(content), app, [](Toast&) {});
}

loom::element::AnyElement Toast::render(loom::window::Window&, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  return headless::components::render_kit_content(content, app, [&](headless::components::toaster::Toast& c) {
    shadow_ui_toast_styles(*c.state->borrow_mut(), t);
  });
}

}  // namespace shadow_ui::components::toaster
