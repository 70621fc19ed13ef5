/*
 * Collects the settings of a header-over-scroller layout on an inner div and a scroll area, then
 * assembles both into one element. The chained setters change the object in place and hand it on
 * as an rvalue; render then moves the div, header and sections out. Setters that go through base()
 * therefore have to run before render, which leaves no base behind.
 */
#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::sectioned_scroll_area {

namespace {
using loom::app::App;
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::window::Window;
using loom::style::StyleRefinement;
}  // namespace

// The default argument is evaluated at the caller, so both ids come from the place that creates
// the area; the same expression run twice yields equal ids.
SectionedScrollArea::SectionedScrollArea(std::source_location where)
    : m_base(loom::components::div().with_id(ElementId::code_location(where))),
      m_scroll_area(ElementId::code_location(where)) {}

loom::components::Div& SectionedScrollArea::base() {
  if (!m_base) xstd::panic("default option value must be present");
  return *m_base;
}

StyleRefinement& SectionedScrollArea::style() { return *base().interactivity.base_style; }

const std::optional<loom::keymap::KeyContext>& SectionedScrollArea::current_key_context() const {
  // base() is not const, so its presence check is repeated here.
  if (!m_base) xstd::panic("default option value must be present");
  return m_base->interactivity.key_context;
}

SectionedScrollArea&& SectionedScrollArea::refine_style(const std::optional<StyleRefinement>& refinement) && {
  if (refinement) style().refine(*refinement);
  return std::move(*this);
}

SectionedScrollArea&& SectionedScrollArea::occlude() && {
  base().interactivity.hitbox_blocking = loom::window::HitboxBlocking::BlockAll;
  return std::move(*this);
}

SectionedScrollArea&& SectionedScrollArea::track_focus(const loom::focus::FocusHandle& handle) && {
  (void)std::move(base()).track_focus(handle);
  return std::move(*this);
}

SectionedScrollArea&& SectionedScrollArea::key_context(std::string_view text, std::source_location where) && {
  auto parsed = loom::keymap::KeyContext::parse(text);
  if (!parsed) {
    // Emitted directly with the caller's file and line, so the log entry points at the call that
    // passed the text.
    xlog::detail::emit(xlog::Level::Error, "headless::components::sectioned_scroll_area", where.file_name(),
                       where.line(), parsed.error().message());
  } else {
    base().interactivity.key_context = std::move(*parsed);
  }
  return std::move(*this);
}

std::optional<ElementId> SectionedScrollArea::id() const {
  // One fixed name for all areas, unlike the ids taken from the source location.
  return ElementId::name("headless::components::sectioned_scroll_area::sectioned_scroll_area::SectionedScrollArea");
}

AnyElement SectionedScrollArea::render(Window&, App&) {
  loom::components::Div outer = m_base ? std::move(*m_base) : loom::components::div();
  // A moved-from optional still holds a value; the reset makes a later base() call panic instead
  // of reaching an emptied div.
  m_base.reset();
  // The defaults fill only what the owner's style left unset.
  StyleRefinement style;
  style.position = loom::style::Position::Relative;
  style.display = loom::style::Display::Flex;
  style.flex_direction = loom::style::FlexDirection::Column;
  style.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1.0f));
  // The owner's style is laid over the defaults: a height of 300 px set there replaces the
  // full-height fraction.
  style.refine(*outer.interactivity.base_style);
  *outer.interactivity.base_style = std::move(style);
  if (m_header) {
    auto holder = loom::components::div().style([](StyleRefinement& s) {
      s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1.0f));
    });
    // The header joins the outer column, not the scroll area, so it stays put while the sections
    // scroll.
    holder.children.push_back(std::move(*m_header));
    outer.children.push_back(std::move(holder).into_element());
  }
  (void)std::move(m_scroll_area).with_axis(scroll_area::ScrollAxis::Vertical);
  for (auto& child : m_children) (void)std::move(m_scroll_area).child(std::move(child));
  outer.children.push_back(std::move(m_scroll_area).into_element());
  return std::move(outer).into_element();
}

}  // namespace headless::components::sectioned_scroll_area
