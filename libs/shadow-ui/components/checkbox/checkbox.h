#pragma once
// The "Shadow UI" checkbox: the headless checkbox with a box and a lucide
// check mark sized by size and corner kind and coloured from the active
// colour scheme by variant and role. Checking it drops the box's ring.

#include <cstdint>
#include <optional>

#include "color/color.h"
#include "headless/components/checkbox/checkbox.h"
#include "loom/components/delegating_element.h"
#include "loom/style/style.h"
#include "theme/theme.h"

namespace shadow_ui::components::checkbox {

// Values beyond Soft read as Soft.
enum class CheckboxVariant : std::uint8_t { Classic = 0, Surface = 1, Soft = 2 };

class Checkbox : public loom::components::DelegatingElement {
 public:
  headless::components::checkbox::Checkbox checkbox;
  theme::RadiusKind radius { theme::RadiusKind::Medium };
  bool disabled { false };
  bool high_contrast { false };
  // 0 to 2; larger values read as 2.
  std::uint8_t size { 1 };
  CheckboxVariant variant { CheckboxVariant::Surface };
  theme::ColorRole role { theme::ColorRole::Primary };

  static Checkbox make(loom::element::ElementId id);
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
};

// Side, corner radii and corner smoothing; the box's and the mark's.
loom::style::StyleRefinement shadow_ui_checkbox_box_layout(loom::style::StyleRefinement r, const Checkbox& c,
                                                           const theme::Theme& theme);
// The unchecked look, and what checking changes.
loom::style::StyleRefinement shadow_ui_checkbox_box_style(loom::style::StyleRefinement r, const Checkbox& c,
                                                          const theme::Theme& theme);
loom::style::StyleRefinement shadow_ui_checkbox_checked_style(loom::style::StyleRefinement r, const Checkbox& c,
                                                              const theme::Theme& theme);
color::Hsla shadow_ui_checkbox_mark_color(const Checkbox& c, const theme::Theme& theme);

}  // namespace shadow_ui::components::checkbox
