#pragma once
// The "Radicle" checkbox: the headless checkbox with a box and check mark
// sized and coloured from the Theme's scales by size, variant, colour and
// role. The checked state stays with the headless renderer.
//
//   auto c = radicle::components::checkbox::Checkbox::make(ElementId::name("web-search"));
//   c.variant = CheckboxVariant::Surface;
//   parent.child(std::move(c).into_element());

#include <cstdint>
#include <optional>

#include "headless/components/checkbox/checkbox.h"
#include "loom/components/delegating_element.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace radicle::components::checkbox {

// Values beyond Soft read as Soft.
enum class CheckboxVariant : std::uint8_t { Classic = 0, Surface = 1, Soft = 2 };

class Checkbox : public loom::components::DelegatingElement {
 public:
  headless::components::checkbox::Checkbox checkbox;
  // 0 to 2; larger values read as 2.
  std::uint8_t size { 1 };
  CheckboxVariant variant { CheckboxVariant::Surface };
  bool high_contrast { false };
  bool disabled { false };
  theme::ScaleColor color { theme::ScaleColor::ByRole };
  theme::ColorRole role { theme::ColorRole::Primary };

  static Checkbox make(loom::element::ElementId id);
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

// The box side and corner radius of a size.
float radicle_checkbox_side(const Checkbox& c, const theme::Theme& theme);
float radicle_checkbox_radius(const Checkbox& c, const theme::Theme& theme);
// The unchecked box (the disabled box when disabled), and the checked one.
loom::style::StyleRefinement radicle_checkbox_box_style(loom::style::StyleRefinement r, const Checkbox& c,
                                                        const theme::Theme& theme);
loom::style::StyleRefinement radicle_checkbox_checked_style(loom::style::StyleRefinement r, const Checkbox& c,
                                                            const theme::Theme& theme);
color::Hsla radicle_checkbox_mark_color(const Checkbox& c, const theme::Theme& theme);

}  // namespace radicle::components::checkbox
