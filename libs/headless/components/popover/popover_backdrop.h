#pragma once
// PopoverBackdrop: the window-sized layer behind a popover content. It
// occludes (nothing below is hovered or clicked), asks the content to
// close when clicked, fades with the content's motion value, and passes
// through the PopoverElements decorator of the styled kit.
//
//   popover_backdrop_from_entity(renderer).background(black_30).motion_value(p).into_element();

#include <optional>

#include "headless/components/component.h"
#include "headless/components/motion/motion_value/motion_value.h"
#include "headless/components/popover/popover_content.h"
#include "loom/style/style.h"

namespace headless::components::popover {

class PopoverBackdrop : public Component<PopoverBackdrop> {
 public:
  explicit PopoverBackdrop(loom::entity::WeakEntity<PopoverContentRenderer> renderer) : m_renderer(std::move(renderer)) {}

  PopoverBackdrop&& background(color::Hsla color) && {
    m_background = color;
    return std::move(*this);
  }
  PopoverBackdrop&& motion_value(loom::entity::Entity<motion::MotionValue> value) && {
    m_motion_value = std::move(value);
    return std::move(*this);
  }
  PopoverBackdrop&& dismissing(bool dismissing) && {
    m_dismissing = dismissing;
    return std::move(*this);
  }

  std::optional<loom::element::ElementId> id() const { return std::nullopt; }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::entity::WeakEntity<PopoverContentRenderer> m_renderer;
  std::optional<loom::entity::Entity<motion::MotionValue>> m_motion_value;
  bool m_dismissing { false };
  std::optional<color::Hsla> m_background;
};

PopoverBackdrop popover_backdrop_from_entity(const loom::entity::WeakEntity<PopoverContentRenderer>& renderer);

// Black at 30 % alpha: the dim of dialogs and drawers.
color::Hsla modal_backdrop_color();

}  // namespace headless::components::popover
