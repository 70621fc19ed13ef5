#pragma once
// KitButton: what the styled kits' button elements share: the headless
// button record they dress, its children, and the rule that a lone icon
// child makes the button square, as its icon-only flag does.
//
//   class Button : public KitButton<Button> { ... };  // a kit's element
//   auto b = Button::make(id);
//   std::move(b).child(label).into_element();

#include <string_view>
#include <utility>

#include "headless/components/button/button.h"
#include "headless/components/kit_style.h"
#include "loom/components/delegating_element.h"

namespace headless::components::button {

template <class Self>
class KitButton : public loom::components::DelegatingElement {
 public:
  Button button;

  Self&& child(loom::element::AnyElement element) && {
    button.children.push_back(std::move(element));
    m_last_child_is_icon = false;
    return std::move(static_cast<Self&>(*this));
  }

 protected:
  // An icon of the embedded sets as the next child.
  Self&& icon_child(std::string_view asset_path, float side) && {
    button.children.push_back(kit_style::icon_box(asset_path, side).into_element());
    m_last_child_is_icon = true;
    return std::move(static_cast<Self&>(*this));
  }
  // An icon element the kit built as the next child.
  Self&& icon_child(loom::element::AnyElement icon) && {
    button.children.push_back(std::move(icon));
    m_last_child_is_icon = true;
    return std::move(static_cast<Self&>(*this));
  }
  // The record for layout, square when its lone child is an icon.
  Button take_button() {
    if (button.base && button.children.size() == 1 && m_last_child_is_icon) button.icon_only = true;
    return std::move(button);
  }

 private:
  bool m_last_child_is_icon { false };
};

}  // namespace headless::components::button
