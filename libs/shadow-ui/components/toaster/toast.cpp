/*
 * Gives a toast its box style and the builder of its close button. The box takes its colours from
 * the theme passed in, while the close button reads the Theme global each time its builder runs,
 * so that global must exist by then.
 */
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
  // A fixed black at 10 % opacity, so the shadows do not change with the scheme or mode.
  constexpr color::Hsla kShade { 0, 0, 0, 0.1f };
  r.box_shadow = std::vector<loom::style::BoxShadow> { ks::shadow(kShade, 0, 10, 15, -3, false),
                                                       ks::shadow(kShade, 0, 4, 6, -4, false) };
  r.corner_superellipse = 0.5f;
  headless::components::border_all(r, 1);
  r.border_color = t.polychromy().gray_scale.step(6);
  ks::set_corner_radii(r, t.radius_steps[3]);
  headless::components::toast_frame(r);
  r.background = ks::solid(t.polychromy().muted_scale.step(2));
}

void shadow_ui_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& t) {
  // Replacing instead of pushing keeps a single box style on a toast that is dressed more than
  // once.
  ks::replace_modifiers(toast.style_modifiers, ks::refining_in_place([&](StyleRefinement& r) { fill_toast_box(r, t); }));
  toast.close_button = std::make_shared<const std::function<headless::components::button::Button(loom::window::Window&, loom::app::App&)>>(
      [](loom::window::Window&, loom::app::App& app) {
        // The id stands for this place in the code, so a rebuilt button comes back under the same
        // id.
        auto b = headless::components::toast_close_button(loom::element::ElementId::code_location(),
                                                          icon::lucide_icon(lucide_icons::LucideIcon::X, button::kIconSide).into_element());
        button::shadow_ui_button_styles(b, app.global<theme::Theme>());
        return b;
      });
}

}  // namespace shadow_ui::components::toaster
