/*
 * Turns source text into style runs that do not overlap, in four steps. parse_host builds the
 * syntax tree, collect_highlight_spans runs the host query over a byte range and parses injected
 * languages on the way, style_records looks up a style for each span, and flatten_style_records
 * resolves overlaps. Positions are byte offsets into the host text throughout. Order matters from
 * step to step, because a later record overrides an earlier one where both cover the same bytes.
 */
#include "headless/components/code_block/highlight.h"

#include <algorithm>

#include "syntax/query_predicates.h"
#include "syntax/text_provider.h"
#include "xstd/panic.h"

namespace headless::components::code_block {

namespace {
using syntax::HighlightStyle;
using syntax::SyntaxKind;

// Tree-sitter takes 32-bit offsets. A plain cast would wrap, turning 4294967301 into 5, so larger
// values stop at the maximum.
std::uint32_t ts_length(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX));
}

// The view points into storage owned by the query, so a span that carries the name must not
// outlive the query.
std::string_view capture_name(const TSQuery* query, std::uint32_t index) {
  std::uint32_t length = 0;
  const char* name = ts_query_capture_name_for_id(query, index, &length);
  return {name, length};
}

// The language a match injects: the first "injection.language" with a
// known name, or the host for "injection.self"; "injection.parent" names
// none (this highlighter has one level only).
std::optional<SyntaxKind> injection_language(const std::vector<syntax::QueryProperty>& properties, SyntaxKind host) {
  for (const syntax::QueryProperty& p : properties) {
    if (p.key == "injection.language" && p.value) {
      const SyntaxKind kind = syntax::syntax_kind_from_name(*p.value);
      if (kind != SyntaxKind::None) return kind;
    } else if (p.key == "injection.self") {
      return host;
    }
  }
  return std::nullopt;
}

// Adds one span and leaves earlier ones in place. If the last span has the same name and ends at
// or before the new start, the new span reaches back to its start: "a" at 0 to 3 and then "a" at 5
// to 8 adds 0 to 8. If the last span has exactly the same range, its name is used again, so the
// first capture of a node decides its style even though later records win.
void add_host_span(std::vector<HighlightSpan>& spans, std::string_view name, std::size_t start, std::size_t end) {
  if (!spans.empty()) {
    const HighlightSpan last = spans.back();
    if (last.name == name && last.end <= start) {
      spans.push_back({name, last.start, end});
      return;
    }
    if (last.start == start && last.end == end) {
      spans.push_back({last.name ? last.name : name, start, end});
      return;
    }
  }
  spans.push_back({name, start, end});
}

// One parser per injected grammar for a pass over the host's matches: a
// block's macros or scripts are many injections of one language.
using InjectionParsers = std::vector<std::pair<const TSLanguage*, syntax::TsParser>>;

TSParser* injection_parser(InjectionParsers& parsers, const TSLanguage* grammar) {
  for (auto& [language, parser] : parsers)
    if (language == grammar) return parser.get();
  auto parser = syntax::parser_for(grammar);
  // A grammar that cannot be loaded leaves its injection without spans and does not stop the
  // program, unlike the host's grammar in host_parser.
  if (!parser) return nullptr;
  return parsers.emplace_back(grammar, std::move(*parser)).second.get();
}

void add_injection(const syntax::SyntaxManager& manager, const syntax::HighlightConfiguration& host, SyntaxKind kind,
                   TSNode content, const syntax::RopeSlice& code, InjectionParsers& parsers,
                   std::vector<HighlightSpan>& spans) {
  auto query_slot = host.injection_queries.find(kind);
  const syntax::HighlightConfiguration* config = manager.configuration(kind);
  // An injection needs both the query the host holds for that language and the language's own
  // configuration; if either is absent, no spans are added.
  if (query_slot == host.injection_queries.end() || !config) return;
  const std::size_t start = std::min<std::size_t>(ts_node_start_byte(content), code.size());
  // The start is capped at the code size first, which keeps the lower bound of the clamp from
  // passing the upper one.
  const std::size_t end = std::clamp<std::size_t>(ts_node_end_byte(content), start, code.size());
  if (start == end) return;
  const syntax::RopeSlice slice = code.sub(start, end);
  TSParser* parser = injection_parser(parsers, config->grammar);
  if (!parser) return;
  // Only the slice is parsed, from scratch each time, so node offsets count from the start of the
  // injected content. They are shifted back below: in content starting at byte 100, a node at 4 to
  // 9 becomes 104 to 109.
  syntax::TsTree tree = syntax::parse_rope(parser, slice, nullptr);
  if (!tree) return;

  const TSQuery* query = query_slot->second.get();
  const std::uint32_t capture_count = ts_query_capture_count(query);
  const syntax::QueryPredicates& predicates = query_slot->second.predicates();
  const syntax::RopeTextProvider text(slice);
  syntax::TsQueryCursor cursor(ts_query_cursor_new());
  ts_query_cursor_exec(cursor.get(), query, ts_tree_root_node(tree.get()));
  std::optional<std::size_t> last_end;
  TSQueryMatch match;
  while (ts_query_cursor_next_match(cursor.get(), &match)) {
    if (!predicates.satisfied(match, text)) continue;
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      const TSQueryCapture& capture = match.captures[i];
      const std::size_t s = start + ts_node_start_byte(capture.node);
      const std::size_t e = start + ts_node_end_byte(capture.node);
      // Keeps the injected spans of one call in order and free of overlap. After 104 to 109 is
      // accepted, a capture starting at 106 is skipped and one starting at 109 is taken.
      if (last_end && s < *last_end) continue;
      // This leaves only the captures of the current match; the next match is still looked at.
      if (e > end) break;
      if (capture.index >= capture_count) continue;
      spans.push_back({capture_name(query, capture.index), s, e});
      last_end = e;
    }
  }
}
}  // namespace

syntax::TsParser host_parser(const TSLanguage* grammar) {
  auto parser = syntax::parser_for(grammar);
  if (!parser) xstd::panic("Error loading language");
  return std::move(*parser);
}

// Without an old tree the whole text is parsed. An old tree must already have been edited to match
// the new text, or tree-sitter may reuse nodes at the wrong offsets.
syntax::TsTree parse_host(const TSLanguage* grammar, const syntax::RopeSlice& code, const TSTree* old_tree) {
  return syntax::parse_rope(host_parser(grammar).get(), code, old_tree);
}

std::vector<HighlightSpan> collect_highlight_spans(const syntax::SyntaxManager& manager,
                                                   const syntax::HighlightConfiguration& host,
                                                   const syntax::RopeSlice& code, const TSTree& tree, ByteRange range) {
  std::vector<HighlightSpan> spans;
  const TSQuery* query = host.query.get();
  const syntax::QueryPredicates& predicates = host.query.predicates();
  const syntax::RopeTextProvider text(code);
  syntax::TsQueryCursor cursor(ts_query_cursor_new());
  const std::size_t end = std::min(range.end, code.size());
  // The cursor returns matches that touch the range, so a span can begin before it or end after
  // it. A start beyond the end is pulled back to the end.
  ts_query_cursor_set_byte_range(cursor.get(), ts_length(std::min(range.start, end)), ts_length(end));
  ts_query_cursor_exec(cursor.get(), query, ts_tree_root_node(&tree));
  InjectionParsers parsers;
  TSQueryMatch match;
  while (ts_query_cursor_next_match(cursor.get(), &match)) {
    if (!predicates.satisfied(match, text)) continue;
    std::optional<TSNode> content;
    if (host.injection_content_capture_index) {
      for (std::uint16_t i = 0; i < match.capture_count; ++i) {
        // If a match captures the content more than once, the last node is the one used.
        if (match.captures[i].index == *host.injection_content_capture_index) content = match.captures[i].node;
      }
    }
    if (content) {
      // Once a language is found, the match adds no host spans, even if the injection itself
      // yields none. Without a language it falls through and its captures are treated as ordinary
      // host captures.
      if (auto kind = injection_language(predicates.properties(match.pattern_index), host.kind)) {
        add_injection(manager, host, *kind, *content, code, parsers, spans);
        continue;
      }
    }
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      const TSQueryCapture& capture = match.captures[i];
      if (capture.index >= host.capture_names.size()) continue;
      add_host_span(spans, host.capture_names[capture.index], ts_node_start_byte(capture.node),
                    ts_node_end_byte(capture.node));
    }
  }
  return spans;
}

std::vector<StyleRecord> style_records(const std::vector<HighlightSpan>& spans, const syntax::SyntaxTheme& theme,
                                       std::size_t text_len) {
  std::vector<StyleRecord> records;
  records.reserve(spans.size());
  for (const HighlightSpan& span : spans) {
    if (!span.name) break;
    // NOTE: the start is clamped too, so a capture past the text stays an
    // empty range at its end.
    const std::size_t start = std::min(span.start, text_len);
    // For a text of 10 bytes, a span from 12 to 15 becomes the empty range at 10, and one from 8
    // to 15 becomes 8 to 10.
    const std::size_t end = std::max(start, std::min(span.end, text_len));
    // A capture the theme has no style for still gets a record with an empty style, because its
    // end also splits runs in flatten_style_records.
    records.push_back({syntax::style_for_capture(theme, *span.name).value_or(HighlightStyle {}), start, end});
  }
  return records;
}

// Cuts the text at every record boundary and merges the styles of the records covering each piece.
// With a red record at 0 to 10 and a bold one at 3 to 6, the runs are red 0 to 3, red and bold 3
// to 6, and red 6 to 10. Starting from 0 and text_len makes the runs cover text outside the
// records too; an empty text with no records gives no runs.
std::vector<FlattenedRun> flatten_style_records(const std::vector<StyleRecord>& records, std::size_t text_len) {
  std::vector<std::size_t> boundaries {0, text_len};
  std::vector<std::size_t> ends;
  boundaries.reserve(records.size() * 2 + 2);
  ends.reserve(records.size());
  for (const StyleRecord& r : records) {
    boundaries.push_back(r.start);
    boundaries.push_back(r.end);
    ends.push_back(r.end);
  }
  std::sort(boundaries.begin(), boundaries.end());
  boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

  // Records by start; the active ones (covering the piece) in record order.
  std::vector<std::size_t> by_start(records.size());
  for (std::size_t i = 0; i < by_start.size(); ++i) by_start[i] = i;
  std::stable_sort(by_start.begin(), by_start.end(),
                   [&](std::size_t a, std::size_t b) { return records[a].start < records[b].start; });
  std::vector<std::size_t> active;
  std::size_t next = 0;
  std::size_t next_end = 0;

  std::vector<FlattenedRun> runs;
  for (std::size_t k = 0; k + 1 < boundaries.size(); ++k) {
    const std::size_t a = boundaries[k];
    const std::size_t b = boundaries[k + 1];
    while (next < by_start.size() && records[by_start[next]].start <= a) {
      const std::size_t r = by_start[next++];
      // Inserting by index keeps the active list in record order although records enter by start,
      // which the merge below relies on.
      active.insert(std::lower_bound(active.begin(), active.end(), r), r);
    }
    // Every record end is a boundary, so a record ending before `b` covers nothing of this piece.
    // This also drops an empty record in the same step that added it.
    std::erase_if(active, [&](std::size_t r) { return records[r].end < b; });
    HighlightStyle style;
    for (std::size_t r : active) {
      const HighlightStyle& s = records[r].style;
      // Fields are merged one by one: a later record replaces only what it sets, so a bold record
      // keeps the colour of the one beneath it.
      if (s.color) style.color = s.color;
      if (s.font_weight) style.font_weight = s.font_weight;
      if (s.font_style) style.font_style = s.font_style;
      if (s.underline) style.underline = s.underline;
    }
    while (next_end < ends.size() && ends[next_end] < a) ++next_end;
    // Piece starts only grow, so `next_end` moves forward through the sorted ends and never has to
    // search again.
    const bool record_ends_at_a = next_end < ends.size() && ends[next_end] == a;
    // Equal neighbours join unless a record ends between them. Red records at 0 to 6 and 3 to 6
    // give one run of 0 to 6, while red records at 0 to 3 and 3 to 6 stay two runs.
    if (!runs.empty() && runs.back().end == a && runs.back().style == style && !record_ends_at_a) {
      runs.back().end = b;
    } else {
      runs.push_back({style, a, b});
    }
  }
  return runs;
}

}  // namespace headless::components::code_block
