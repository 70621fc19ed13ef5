#pragma once
// HighlightCache: what a code block derived from its text, kept in its
// layout cell from frame to frame: the text as a rope, the host grammar's
// tree of it, the highlight spans of the part near the window and the runs
// styled from them under the code theme.
//
// A text that changes after a common beginning (a streamed reply grows at
// its end) is edited into the rope and the tree, and parsed again reusing
// the tree's unchanged parts. Only the rows from half a screen above the
// window to half a screen below it are queried, again once the block moves
// past them;
// the rest shows in the block's base style until it comes near. A theme
// change styles the kept spans again without a parse.
//
//   HighlightCache& cache = highlight_cache(cell);
//   update_text(cache, manager, text, language);
//   update_runs(cache, manager, visible_bytes(cell, cache.rope, window_height));

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/code_block/highlight.h"
#include "loom/text/span_layout.h"
#include "loom/text/text_system.h"
#include "rope/rope.h"
#include "xstd/same_length_utf8.h"
#include "xstd/shared_string.h"

namespace headless::components::code_block {

struct HighlightCache {
  // Made for a text at least once.
  bool ready { false };
  xstd::SharedString text;
  std::uint8_t language { 33 };
  // The text as tree-sitter reads it: invalid bytes stand as '?', so that
  // its offsets are the text's.
  rope::Rope rope;
  // The host grammar's tree of `rope` (none without a grammar or a tree),
  // and the parser kept for it.
  syntax::TsTree tree;
  const TSLanguage* grammar { nullptr };
  syntax::TsParser parser;
  // The host query's spans within `queried`; none queried yet.
  std::vector<HighlightSpan> spans;
  std::optional<ByteRange> queried;
  // The theme `runs` were styled under.
  std::optional<syntax::SyntaxTheme> theme;
  // Over the whole text; none when the language has no grammar.
  std::optional<std::vector<FlattenedRun>> runs;
  // Counts the times `runs` were made anew.
  std::uint64_t runs_generation { 0 };
  // The text runs of the block, made from `runs` and `base`.
  std::optional<loom::style::TextStyle> base;
  std::uint64_t span_runs_generation { 0 };
  std::shared_ptr<const std::vector<loom::text::SpanStyleRun>> span_runs;
  // The cell the block was laid out in last: a streamed block gets a new
  // cell per change, and the last one knows where its rows stood.
  std::weak_ptr<const loom::text::SpanLayoutState> last_cell;
  // How often the tree was parsed whole and again after an edit; for tests
  // and benchmarks.
  std::uint64_t full_parses { 0 };
  std::uint64_t incremental_parses { 0 };
};

// The cell's cache, made empty in it on the first call.
HighlightCache& highlight_cache(loom::text::SpanLayoutState& cell);
// The cell's cache; none before a render made it.
const HighlightCache* find_highlight_cache(const loom::text::SpanLayoutState& cell);

// The bytes of the visual rows within half a screen (`window_height`)
// above and below the window, from where the cell's rows stood in the last
// frame; before the block was laid out, the rows of two screens from its
// top. Text added past the last laid-out row counts as near when that row
// was. A row counts for at most a screen's rows of 512 bytes, so that one
// huge line is not queried whole. Rows without a height of their own are
// taken as the cell's line height, or 20 pixels.
ByteRange visible_bytes(const loom::text::SpanLayoutState& cell, const rope::Rope& rope, float window_height);

// Brings the rope and the tree up to `text` in `language`: an edit after
// the common beginning of the old and the new text, parsed incrementally;
// anything else (another language or grammar) from scratch.
void update_text(HighlightCache& cache, const syntax::SyntaxManager& manager, const xstd::SharedString& text,
                 std::uint8_t language);
// Queries the spans again when the text changed or `near` (clamped to the
// text) is not within what was queried, and styles them again when they or
// the manager's theme changed.
void update_runs(HighlightCache& cache, const syntax::SyntaxManager& manager, ByteRange near);

using xstd::same_length_valid_utf8;

}  // namespace headless::components::code_block
