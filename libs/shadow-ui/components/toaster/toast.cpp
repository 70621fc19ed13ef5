#include "shadow-ui/components/toaster/toast.h"

#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "shadow-ui/components/button/button.h"

namespace shadow_ui::components::toaster {

namespace {
namespace ks = headless::components::kit_style;
using loom::style::StyleRefinement;

loom::geometry::DefiniteLength rem(float v) { return loom::geometry::DefiniteLength(loom::geometry::FixedLength::rems(v)); }
}  // namespace

void fill_toast_box(StyleRefinement& r, const theme::Theme& t) {
  constexpr color::Hsla kShade { 0, 0, 0, 0.1f };
  r.box_shadow = std::vector<loom::style::BoxShadow> { ks::shadow(kShade, 0, 10, 15, -3, false),
                                                       ks::shadow(kShade, 0, 4, 6, -4, false) };
  r.corner_superellipse = 0.5f;
  const auto one = ks::px_absolute(1);
  r.border_widths.top = one;
  r.border_widths.right = one;
  r.border_widths.bottom = one;
  r.border_widths.left = one;
  r.border_color = ks::hsla(t.polychromy().gray_scale.step(6));
  ks::set_corner_radii(r, t.radius_steps[3]);
  r.padding.top = rem(0.5f);
  r.padding.bottom = rem(0.5f);
  r.padding.left = rem(1);
  r.padding.right = rem(1);
  r.size.width = loom::geometry::Length(loom::geometry::FixedLength::rems(20));
  r.background = ks::solid(t.polychromy().muted_scale.step(2));
}

void shadow_ui_toast_styles(headless::components::toaster::ToastState& toast, const theme::Theme& t) {
  toast.style_modifiers =
      loom::style::StyleModifiers { { ks::refining_in_place([&](StyleRefinement& r) { fill_toast_box(r, t); }) } };
  toast.close_button = std::make_shared<const std::function<headless::components::button::Button(loom::window::Window&, loom::app::App&)>>(
      [](loom::window::Window&, loom::app::App& app) {
        auto b = button::HeadlessButton::make(loom::element::ElementId::code_location());
        b.variant = button::ButtonVariant::Ghost;
        b.size = button::ButtonSize::Size2;
        b.children.push_back(
            ks::icon_box(lucide_icons::lucide_icon_asset_path(lucide_icons::LucideIcon::X), button::kIconSide).into_element());
        b.icon_only = true;
        return button::shadow_ui_button_styles(std::move(b), app.global<theme::Theme>());
      });
}

}  // namespace shadow_ui::components::toaster
