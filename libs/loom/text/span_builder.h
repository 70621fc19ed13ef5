#pragma once
// SpanBuilder: a span assembled from pieces of text under a stack of text
// style refinements, for rich text. Ranges tagged by the caller (link
// targets) travel with the result.
//
//   SpanBuilder b;
//   b.push_text_style(bold);
//   b.push_text("Hello");
//   b.pop_style();
//   b.push_text(", world");
//   auto built = std::move(b).build();  // none for no text and no children

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/text/span.h"

namespace loom::text {

struct SpanRangeEntry {
  xstd::SharedString value;
  std::size_t start { 0 };
  std::size_t end { 0 };
  friend bool operator==(const SpanRangeEntry&, const SpanRangeEntry&) = default;
};

struct BuiltSpan {
  Span span;
  std::vector<SpanRangeEntry> entries;
};

class SpanBuilder {
 public:
  void push_text(std::string_view text);
  void push_text_style(const style::TextStyleRefinement& refinement);
  void pop_style();
  // Only after enable_range_entries(); a broken invariant otherwise.
  void push_range_entry(SpanRangeEntry entry);
  void enable_range_entries() {
    if (!m_entries) m_entries.emplace();
  }
  // An inline child at the current end of the text.
  void push_child(element::AnyElement child);

  const std::string& text() const { return m_text; }
  const std::vector<SpanStyleRun>& runs() const { return m_runs; }
  std::optional<BuiltSpan> build() &&;

 private:
  std::string m_text;
  std::vector<SpanStyleRun> m_runs;
  std::vector<style::TextStyleRefinement> m_styles;
  std::optional<std::vector<SpanChild>> m_children;
  std::optional<std::vector<SpanRangeEntry>> m_entries;
};

}  // namespace loom::text
