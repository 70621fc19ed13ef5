#pragma once
// KitButton: what the styled kits' button elements share: the headless
// button record they dress, its children, the rule that a lone icon child
// makes the button square, as its icon-only flag does, and the layout that
// dresses the record with the kit's recipe (from the Theme and the other
// globals it reads) each time.
//
//   class Button : public KitButton<Button> {  // a kit's element
//    public:
//     static constexpr const char* kComponentName = "kit::Button";
//     static void styles(headless::components::button::Button&, loom::app::App&);
//   };
//   auto b = Button::make(id);
//   std::move(b).child(label).into_element();

#include <optional>
#include <utility>

#include "headless/components/button/button.h"
#include "headless/components/kit_style.h"
#include "loom/app/app.h"
#include "loom/components/delegating_element.h"
#include "theme/theme.h"

namespace headless::components::button {

// A kit's five fills, one per style list; each writes the refinement of
// its state for the record.
struct ButtonFills {
  using Fill = void (*)(loom::style::StyleRefinement&, const Button&, const theme::Theme&);
  Fill base, hover, pressed, focus, selected;
};

enum class ButtonState : std::uint8_t { Base, Hover, Pressed, Focus, Selected };

// The refinement a kit's fill of one state writes over `r`.
inline loom::style::StyleRefinement button_state_style(const ButtonFills& fills, ButtonState state,
                                                       loom::style::StyleRefinement r, const Button& b,
                                                       const theme::Theme& theme) {
  switch (state) {
    case ButtonState::Base: fills.base(r, b, theme); break;
    case ButtonState::Hover: fills.hover(r, b, theme); break;
    case ButtonState::Pressed: fills.pressed(r, b, theme); break;
    case ButtonState::Focus: fills.focus(r, b, theme); break;
    case ButtonState::Selected: fills.selected(r, b, theme); break;
  }
  return r;
}

namespace detail {
// The five refinements of one dressing in one allocation, each filled in
// place by `fill_with(fill)`'s writer.
struct FiveFills {
  template <class FillWith>
  FiveFills(FillWith&& fill_with, const ButtonFills& f)
      : base(kit_style::Refining::InPlace {}, fill_with(f.base)),
        hover(kit_style::Refining::InPlace {}, fill_with(f.hover)),
        pressed(kit_style::Refining::InPlace {}, fill_with(f.pressed)),
        focus(kit_style::Refining::InPlace {}, fill_with(f.focus)),
        selected(kit_style::Refining::InPlace {}, fill_with(f.selected)) {}
  kit_style::Refining base, hover, pressed, focus, selected;
};
}  // namespace detail

// Pushes one modifier onto each of the five lists (creating absent ones).
// NOTE: the five refinements share one block: a frame dresses every button
// anew, and five allocations a button showed in its frames.
inline void push_button_fills(Button& b, const theme::Theme& theme, const ButtonFills& fills) {
  using loom::style::push_modifier;
  using kit_style::Refining;
  auto in_place = [&](ButtonFills::Fill fill) {
    return [&, fill](loom::style::StyleRefinement& r) { fill(r, b, theme); };
  };
  auto block = std::make_shared<detail::FiveFills>(in_place, fills);
  auto share = [&](Refining detail::FiveFills::*member) {
    return loom::style::StyleModifier(block, &((*block).*member).apply);
  };
  push_modifier(b.base_modifiers, share(&detail::FiveFills::base));
  push_modifier(b.hover_modifiers, share(&detail::FiveFills::hover));
  push_modifier(b.active_modifiers, share(&detail::FiveFills::pressed));
  push_modifier(b.focus_modifiers, share(&detail::FiveFills::focus));
  push_modifier(b.selected_modifiers, share(&detail::FiveFills::selected));
}

template <class Self>
class KitButton : public loom::components::DelegatingElement {
 public:
  Button button;

  // The headless defaults: Solid, Muted, size 2 (the byte), medium corners.
  static Self make(loom::element::ElementId id) {
    Self b;
    b.button = Button::make(std::move(id));
    return b;
  }
  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(static_cast<Self&>(*this))); }
  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(Self::kComponentName); }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
    // Dressed in place: the record is over a kilobyte, and every button is
    // dressed anew in every frame.
    mark_icon_only();
    Self::styles(button, app);
    return layout_child(std::move(button).into_element(), window, app);
  }

  Self&& child(loom::element::AnyElement element) && {
    button.children.push_back(std::move(element));
    m_last_child_is_icon = false;
    return std::move(static_cast<Self&>(*this));
  }

 protected:
  // An icon element the kit built as the next child.
  Self&& icon_child(loom::element::AnyElement icon) && {
    button.children.push_back(std::move(icon));
    m_last_child_is_icon = true;
    return std::move(static_cast<Self&>(*this));
  }
  // Squares the record for layout when its lone child is an icon.
  void mark_icon_only() {
    if (button.base && button.children.size() == 1 && m_last_child_is_icon) button.icon_only = true;
  }

 private:
  bool m_last_child_is_icon { false };
};

}  // namespace headless::components::button
