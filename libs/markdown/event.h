#pragma once
// The events of a parsed markdown text: a flat, document-ordered stream of
// start and end events around the text, code, math, HTML and break events
// they contain, each carrying its byte range in the source.
//
//   markdown::Events events = markdown::parse(source, markdown::Options::rich_text());
//   for (const markdown::Event& event : events) {
//     if (event.kind == markdown::EventKind::Text) show(source.substr(event.range.start, event.range.size()));
//   }
//
// Splits that consumers rely on: a code block yields one Text event per line,
// an HTML block one Html event per line, inline HTML one InlineHtml event per
// tag, and plain text is split at every character reference, backslash escape
// and smart-punctuation replacement, so that a Text whose decoded text differs
// from its source slice covers exactly the bytes it replaces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace markdown {

// A half-open byte range [start, end) in the source text.
struct Range {
  std::size_t start { 0 };
  std::size_t end { 0 };

  std::size_t size() const { return end - start; }
  bool operator==(const Range&) const = default;
};

enum class TagKind : std::uint8_t {
  Paragraph,
  Heading,
  BlockQuote,
  CodeBlock,
  HtmlBlock,
  List,
  Item,
  FootnoteDefinition,
  DefinitionList,
  DefinitionListTitle,
  DefinitionListDefinition,
  Table,
  TableHead,
  TableRow,
  TableCell,
  Emphasis,
  Strong,
  Strikethrough,
  Link,
  Image,
  MetadataBlock,
};

enum class EventKind : std::uint8_t {
  Start,
  End,
  Text,
  Code,
  InlineMath,
  DisplayMath,
  Html,
  InlineHtml,
  FootnoteReference,
  SoftBreak,
  HardBreak,
  Rule,
  TaskListMarker,
};

enum class Alignment : std::uint8_t { None, Left, Center, Right };
enum class AlertKind : std::uint8_t { Note, Tip, Important, Warning, Caution };
enum class MetadataBlockKind : std::uint8_t { Yaml, Plus };

// How a link or image was written.
enum class LinkType : std::uint8_t {
  Inline,     // [text](dest "title")
  Reference,  // [text][label]
  Collapsed,  // [label][]
  Shortcut,   // [label]
  Autolink,   // <scheme:...>, or a bare URL with extended autolinks
  Email,      // <user@host>, or a bare address with extended autolinks; dest_url has no scheme
};

struct HeadingAttribute {
  std::string_view key;
  std::optional<std::string_view> value;

  bool operator==(const HeadingAttribute&) const = default;
};

// A heading's trailing {#id .class key=value} block.
struct HeadingAttributes {
  std::optional<std::string_view> id;
  std::vector<std::string_view> classes;
  std::vector<HeadingAttribute> attributes;
};

// What a Start event opens (End events point at the same record). Only the
// fields of the tag's kind are meaningful; strings point into the source or
// into the Events that own them.
struct Tag {
  TagKind kind { TagKind::Paragraph };

  // Heading: level 1 to 6 and the attribute block, when one was given.
  std::uint8_t heading_level { 0 };
  const HeadingAttributes* heading_attributes { nullptr };

  // BlockQuote: the alert kind named by a first line such as [!NOTE].
  std::optional<AlertKind> alert;

  // CodeBlock: fenced blocks carry their decoded info string (possibly empty).
  bool fenced { false };
  std::string_view info;

  // List: the first number of an ordered list; absent for a bullet list.
  std::optional<std::uint64_t> list_start;

  // FootnoteDefinition: its label. Link and Image: the reference label (empty
  // for inline links and autolinks).
  std::string_view label;

  // Table: one alignment per column.
  std::span<const Alignment> alignments;

  // Link and Image.
  LinkType link_type { LinkType::Inline };
  std::string_view dest_url;
  std::string_view title;

  // MetadataBlock.
  MetadataBlockKind metadata_kind { MetadataBlockKind::Yaml };

  // The payload-less tag of a kind, shared by every event of that kind.
  static const Tag& plain(TagKind kind);
};

struct Event {
  EventKind kind { EventKind::Text };
  // TaskListMarker: whether the box is checked.
  bool checked { false };
  // Start and End: the tag. Never null for those kinds, null otherwise.
  const Tag* tag { nullptr };
  Range range;
  // Text, Code, InlineMath, DisplayMath, Html, InlineHtml, FootnoteReference:
  // the decoded text (a footnote reference's label).
  std::string_view text;

  TagKind tag_kind() const { return tag->kind; }
  bool is_start(TagKind k) const { return kind == EventKind::Start && tag->kind == k; }
  bool is_end(TagKind k) const { return kind == EventKind::End && tag->kind == k; }
};

std::string_view tag_kind_name(TagKind kind);
std::string_view event_kind_name(EventKind kind);
std::string_view alignment_name(Alignment alignment);
std::string_view alert_kind_name(AlertKind kind);

// The debug forms used in logs, for example Start(Paragraph), Text("Hello"),
// End(Heading(H2)), Start(CodeBlock(Fenced("rust"))), TaskListMarker(true).
std::string debug_form(const Tag& tag);
std::string debug_form(const Event& event);

}  // namespace markdown

template <>
struct fmt::formatter<markdown::Event> : fmt::formatter<std::string_view> {
  auto format(const markdown::Event& event, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(markdown::debug_form(event), ctx);
  }
};

template <>
struct fmt::formatter<markdown::Range> : fmt::formatter<std::string_view> {
  auto format(const markdown::Range& range, fmt::format_context& ctx) const {
    return fmt::format_to(ctx.out(), "{}..{}", range.start, range.end);
  }
};
