#pragma once
// Span: the framework's text element. A text with optional styled runs and
// optional inline child elements, laid out as a measured leaf (wrapped and
// clamped by its available width and the text style in effect) and painted
// line box by line box.
//
//   parent.child(text::span("Hello"));                       // the current text style
//   parent.child(Span(text).style_runs(runs).into_element());

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "loom/element/drawable.h"
#include "loom/text/span_layout.h"
#include "loom/text/text_system.h"
#include "xstd/shared_string.h"

namespace loom::text {

struct SpanChild {
  element::AnyElement element;
  std::size_t utf8_ix { 0 };  // where it stands in the text
};

class Span {
 public:
  struct RequestLayoutState {};
  struct PrepaintState {};

  explicit Span(xstd::SharedString text);
  Span(xstd::SharedString text, std::optional<std::vector<SpanStyleRun>> runs,
       std::optional<std::vector<SpanChild>> children, SpanLayout layout);

  Span&& style_runs(std::vector<SpanStyleRun> runs) && {
    m_span_style_runs = std::move(runs);
    return std::move(*this);
  }
  // Runs the owner keeps across frames, read in place of `style_runs`.
  Span&& shared_style_runs(std::shared_ptr<const std::vector<SpanStyleRun>> runs) && {
    m_shared_style_runs = std::move(runs);
    return std::move(*this);
  }
  Span&& children(std::vector<SpanChild> children) && {
    m_children = std::move(children);
    return std::move(*this);
  }
  // Shares the owner's cell so that the layout outlives this frame's span.
  Span&& layout(SpanLayout layout) && {
    m_layout = std::move(layout);
    return std::move(*this);
  }

  // Wraps (or not) whatever the text style in effect says; a text that
  // stands inline in another keeps to one line this way.
  Span&& white_space(style::WhiteSpace mode) && {
    m_white_space = mode;
    return std::move(*this);
  }

  const xstd::SharedString& text() const { return m_text; }
  const SpanLayout& layout() const { return m_layout; }

  std::optional<element::ElementId> id() const { return std::nullopt; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<element::GlobalElementId>&,
                                                                  window::Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels> bounds,
                         RequestLayoutState&, window::Window& window, app::App& app);
  void paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels> bounds,
             RequestLayoutState&, PrepaintState&, window::Window& window, app::App& app);

  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }

 private:
  xstd::SharedString m_text;
  std::optional<std::vector<SpanStyleRun>> m_span_style_runs;
  std::shared_ptr<const std::vector<SpanStyleRun>> m_shared_style_runs;
  std::optional<std::vector<SpanChild>> m_children;
  SpanLayout m_layout;
  std::optional<style::WhiteSpace> m_white_space;
};

// A text as an element in the window's current text style. Literals are not
// copied.
element::AnyElement span(xstd::SharedString text);

}  // namespace loom::text
