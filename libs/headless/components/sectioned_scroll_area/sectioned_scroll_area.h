#pragma once
// SectionedScrollArea: the body of list-like popover contents: a flex
// column filling its parent's height with an optional fixed header on top
// and a vertically scrolling area below holding the sections. Its own base
// carries the key context, focus handle and hitbox behaviour the content
// gives it.
//
//   SectionedScrollArea().key_context("MenuContent").occlude().child(section).into_element();

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "headless/components/component.h"
#include "headless/components/scroll_area/scroll_area.h"


namespace headless::components::sectioned_scroll_area {

class SectionedScrollArea : public Component<SectionedScrollArea> {
 public:
  explicit SectionedScrollArea(std::source_location where = std::source_location::current());

  SectionedScrollArea&& child(loom::components::Div section) && {
    m_children.push_back(std::move(section).into_element());
    return std::move(*this);
  }
  SectionedScrollArea&& header(loom::element::AnyElement header) && {
    m_header = std::move(header);
    return std::move(*this);
  }
  SectionedScrollArea&& refine_style(const std::optional<loom::style::StyleRefinement>& refinement) &&;
  // Pointer input stops here.
  SectionedScrollArea&& occlude() &&;
  SectionedScrollArea&& track_focus(const loom::focus::FocusHandle& handle) &&;
  // Tab and Shift-Tab stay among the tab stops inside (a modal's content).
  SectionedScrollArea&& trap_tab() && {
    base().interactivity.tab_trap = true;
    return std::move(*this);
  }
  // A text that does not parse is logged and leaves the key context as it was.
  SectionedScrollArea&& key_context(std::string_view text,
                                    std::source_location where = std::source_location::current()) &&;
  SectionedScrollArea&& scroll_handle(const loom::components::ScrollHandle& handle) && {
    (void)std::move(m_scroll_area).scroll_handle(handle);
    return std::move(*this);
  }
  // The frame records the area's bounds under this name (for tests).
  SectionedScrollArea&& debug_selector(std::string name) && {
    base().interactivity.bounds_name = std::move(name);
    return std::move(*this);
  }
  SectionedScrollArea&& fill_parent(bool fill) && {
    (void)std::move(m_scroll_area).fill_parent(fill);
    return std::move(*this);
  }
  SectionedScrollArea&& on_key_up(loom::components::KeyUpHandler f) && {
    base().interactivity.key_up_listeners.push_back(std::move(f));
    return std::move(*this);
  }
  // `f(const A&, Window&, App&)` when an action A bubbles through the area.
  template <class A, class F>
  SectionedScrollArea&& on_action(F&& f) && {
    (void)std::move(base()).template on_action<A>(std::forward<F>(f));
    return std::move(*this);
  }
  loom::style::StyleRefinement& style();
  const std::optional<loom::keymap::KeyContext>& current_key_context() const;

  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::components::Div& base();
  std::optional<loom::components::Div> m_base;
  std::optional<loom::element::AnyElement> m_header;
  std::vector<loom::element::AnyElement> m_children;
  scroll_area::ScrollArea m_scroll_area;
};

}  // namespace headless::components::sectioned_scroll_area
