/*
 * Dresses a toast from the Theme: the box's frame, corners, border, panel background and shadow go
 * in as a replacement for its style list, and the close button as a builder that makes a new
 * button on each call.
 */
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
  ks::replace_modifiers(toast.style_modifiers, ks::refining_in_place([&](StyleRefinement& r) { fill_toast_box(r, t); }));
  toast.close_button = std::make_shared<const std::function<headless::components::button::Button(loom::window::Window&, loom::app::App&)>>(
      [](loom::window::Window&, loom::app::App& app) {
        auto b = headless::components::toast_close_button(loom::element::ElementId::code_location(),
                                                          icon::radicle_icon(radix_icons::RadixIcon::Cross2, button::kIconSide));
        // The Theme is looked up on each call instead of captured, so a rebuilt button follows a
        // theme change. The recipe comes last because it styles the button by the fields already
        // set on it.
        button::radicle_button_styles(b, app.global<theme::Theme>());
        return b;
      });
}

}  // namespace radicle::components::toaster
