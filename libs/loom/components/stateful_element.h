#pragma once
// StatefulElement<E>: a div-like element together with a copy of the id it
// was given, so that code building it can refer to its identity (child ids,
// state) while it is still being assembled. Builders take and return it by
// value; `into_element` hands the inner element back.
//
//   auto scroller = components::div().with_name_id("messages").overflow_scroll().size_full();
//   element::ElementId id = scroller.id;
//   components::Div inner = std::move(scroller).into_element();

#include <optional>
#include <utility>

#include "loom/element/any_element.h"
#include "loom/element/element_id.h"
#include "loom/style/style.h"
#include "xstd/panic.h"

namespace loom::components {

template <class E>
class StatefulElement {
 public:
  StatefulElement(E element, element::ElementId element_id) : m_element(std::move(element)), id(std::move(element_id)) {}

  E into_element() && {
    E out = std::move(inner());
    m_element.reset();
    return out;
  }
  style::StyleRefinement& style_mut() { return *inner().interactivity.base_style; }

  StatefulElement&& overflow_scroll() && {
    style_mut().overflow.x = style::Overflow::Scroll;
    style_mut().overflow.y = style::Overflow::Scroll;
    return std::move(*this);
  }
  StatefulElement&& bg(color::Hsla color) && {
    style_mut().background = style::Background::solid(color);
    return std::move(*this);
  }
  StatefulElement&& size_full() && {
    style_mut().size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
    style_mut().size.height = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
    return std::move(*this);
  }
  StatefulElement&& child(element::AnyElement handle) && {
    inner().children.push_back(std::move(handle));
    return std::move(*this);
  }
  template <class D>
  StatefulElement&& with_child(D div) && {
    return std::move(*this).child(std::move(div).into_element());
  }

 private:
  E& inner() {
    if (!m_element) xstd::panic("default option value must be present");
    return *m_element;
  }
  std::optional<E> m_element;

 public:
  element::ElementId id;
};

}  // namespace loom::components
