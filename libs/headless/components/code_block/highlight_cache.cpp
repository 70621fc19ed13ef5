#include "headless/components/code_block/highlight_cache.h"

#include <algorithm>
#include <cstring>

#include "xlog/xlog.h"

namespace headless::components::code_block {

namespace {

constexpr std::string_view kParserTarget = "syntax::syntax_parser";
constexpr float kDefaultRowHeight = 20.0f;
// More bytes than a row of code shows: a long line counts this much of
// itself per visual row, so that one huge line is not queried whole.
constexpr std::size_t kRowBytes = 512;

bool same_text(const xstd::SharedString& a, const xstd::SharedString& b) {
  const std::string_view x = a.view();
  const std::string_view y = b.view();
  return x.size() == y.size() && (x.data() == y.data() || x == y);
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the two texts' common beginning; compared a block at a
// time, as a grown text shares all of the old one.
std::size_t common_prefix(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at + kBlock <= n && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) at += kBlock;
  while (at < n && a[at] == b[at]) ++at;
  return at;
}

TSPoint point_at(const rope::Rope& rope, std::size_t offset) {
  const std::size_t row = rope.line_of_offset(offset);
  return {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(offset - rope.line_start(row))};
}

syntax::RopeSlice whole(const HighlightCache& cache) { return {&cache.rope, 0, cache.rope.size()}; }

void reset(HighlightCache& cache, const xstd::SharedString& text, std::uint8_t language) {
  HighlightCache fresh;
  fresh.text = text;
  fresh.language = language;
  fresh.rope = rope::Rope(same_length_valid_utf8(text.view()));
  fresh.last_cell = std::move(cache.last_cell);
  fresh.full_parses = cache.full_parses;
  fresh.incremental_parses = cache.incremental_parses;
  fresh.runs_generation = cache.runs_generation;
  cache = std::move(fresh);
}

// Edits the rope and the tree from the cache's text to `text`.
void edit_to(HighlightCache& cache, const xstd::SharedString& text) {
  const std::string_view old_text = cache.text.view();
  const std::string_view new_text = text.view();
  std::size_t start = common_prefix(old_text, new_text);
  // NOTE: a byte's validity depends on its sequence only; backed off to a
  // byte that begins one in both texts, the valid form of what stays is the
  // same in both, and the rest can be made valid on its own.
  while (start > 0 && ((start < old_text.size() && is_continuation(old_text[start])) ||
                       (start < new_text.size() && is_continuation(new_text[start]))))
    --start;
  const TSPoint start_point = point_at(cache.rope, start);
  const TSPoint old_end_point = point_at(cache.rope, old_text.size());
  cache.rope.replace(start, old_text.size(), same_length_valid_utf8(new_text.substr(start)));
  if (cache.tree) {
    const TSInputEdit edit {static_cast<std::uint32_t>(start),
                            static_cast<std::uint32_t>(old_text.size()),
                            static_cast<std::uint32_t>(new_text.size()),
                            start_point,
                            old_end_point,
                            point_at(cache.rope, new_text.size())};
    ts_tree_edit(cache.tree.get(), &edit);
  }
  cache.text = text;
  cache.queried.reset();
}

}  // namespace

HighlightCache& highlight_cache(loom::text::SpanLayoutState& cell) {
  auto* held = std::any_cast<std::shared_ptr<HighlightCache>>(&cell.owner_cache);
  if (!held || !*held) {
    cell.owner_cache = std::make_shared<HighlightCache>();
    held = std::any_cast<std::shared_ptr<HighlightCache>>(&cell.owner_cache);
  }
  return **held;
}

const HighlightCache* find_highlight_cache(const loom::text::SpanLayoutState& cell) {
  const auto* held = std::any_cast<std::shared_ptr<HighlightCache>>(&cell.owner_cache);
  return held ? held->get() : nullptr;
}

ByteRange visible_bytes(const loom::text::SpanLayoutState& cell, const rope::Rope& rope, float window_height) {
  const float height = std::max(window_height, 1.0f);
  const float row = cell.line_height.value > 0 ? cell.line_height.value : kDefaultRowHeight;
  const auto screen_rows = static_cast<std::size_t>(height / row) + 1;
  if (!cell.prepainted || cell.line_boxes.empty()) {
    const std::size_t rows = 2 * screen_rows;
    const std::size_t end = rows >= rope.line_count() ? rope.size() : rope.line_start(rows);
    return {0, std::min(end, rows * kRowBytes)};
  }
  const float top = -height / 2;
  const float bottom = 3 * height / 2;
  float y = cell.bounds.origin.y.value;
  std::optional<std::size_t> first;
  std::size_t end = 0;
  bool last_near = false;
  // A visual row from `at`, `length` bytes long and `h` high.
  auto row_at = [&](std::size_t at, std::size_t length, float h) {
    last_near = y + h >= top && y <= bottom;
    if (last_near) {
      if (!first) first = at;
      end = std::max(end, at + std::min(length, kRowBytes * screen_rows));
    }
    y += h;
  };
  for (const loom::text::LineBox& box : cell.line_boxes) {
    const loom::text::LineBoxState& state = *box.state;
    if (state.segments.empty()) {
      row_at(box.utf8_ix, box.len() + 1, state.size.height.value);
    } else {
      for (const loom::text::Segment& segment : state.segments)
        row_at(box.utf8_ix + segment.utf8_ix, segment.len + 1, segment.height);
    }
    if (y > bottom) break;
  }
  if (!first) return {0, 0};
  // Rows added since the last layout follow its last row.
  if (last_near && y <= bottom) end += kRowBytes * screen_rows;
  return {std::min(*first, rope.size()), std::min(end, rope.size())};
}

void update_text(HighlightCache& cache, const syntax::SyntaxManager& manager, const xstd::SharedString& text,
                 std::uint8_t language) {
  const syntax::HighlightConfiguration* config = manager.configuration(syntax::syntax_kind_from_byte(language));
  const TSLanguage* grammar = config ? config->grammar : nullptr;
  bool edited = false;
  if (!cache.ready || cache.language != language || cache.grammar != grammar) {
    reset(cache, text, language);
    cache.ready = true;
    cache.grammar = grammar;
  } else if (!same_text(cache.text, text)) {
    edit_to(cache, text);
    edited = true;
  }
  if (!grammar) return;
  if (!cache.parser) cache.parser = host_parser(grammar);
  if (edited && cache.tree) {
    cache.tree = syntax::parse_rope(cache.parser.get(), whole(cache), cache.tree.get());
    ++cache.incremental_parses;
  } else if (!cache.tree) {
    cache.tree = syntax::parse_rope(cache.parser.get(), whole(cache), nullptr);
    ++cache.full_parses;
  }
}

void update_runs(HighlightCache& cache, const syntax::SyntaxManager& manager, ByteRange near) {
  const syntax::HighlightConfiguration* config =
      manager.configuration(syntax::syntax_kind_from_byte(cache.language));
  if (!config || !cache.grammar) {
    cache.runs.reset();
    return;
  }
  const std::size_t length = cache.rope.size();
  near.end = std::min(near.end, length);
  near.start = std::min(near.start, near.end);
  if (!cache.queried || near.start < cache.queried->start || near.end > cache.queried->end) {
    cache.spans = cache.tree ? collect_highlight_spans(manager, *config, whole(cache), *cache.tree, near)
                             : std::vector<HighlightSpan> {};
    cache.queried = near;
    cache.runs.reset();
  }
  if (cache.runs && cache.theme && *cache.theme == manager.theme) return;
  const std::vector<StyleRecord> records = style_records(cache.spans, manager.theme, length);
  if (records.empty()) {
    cache.runs = std::vector<FlattenedRun> {{{}, 0, length}};
  } else {
    cache.runs = flatten_style_records(records, length);
    XLOG_DEBUG(kParserTarget, "flatten_span_range_styles.len={}", cache.runs->size());
  }
  cache.theme = manager.theme;
  ++cache.runs_generation;
}

}  // namespace headless::components::code_block
