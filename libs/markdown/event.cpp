/*
 * Turns events and tags into the text used in logs, and hands out the shared tags that carry no
 * data. The form of an event is chosen by its kind: a Start prints its tag in full, an End prints
 * a shorter form of its tag, and the others print their text, their checked flag or just their
 * name. The names come from switches over the enums, so a new enumerator needs its case there as
 * well.
 */
#include "markdown/event.h"
#include "xstd/shared_string.h"

#include <array>


namespace markdown {
namespace {

// MetadataBlock has to stay the last TagKind, because the count is its value plus one, now 20 + 1
// = 21. A kind added after it would index past the end of the array in Tag::plain.
constexpr std::size_t kTagKinds = static_cast<std::size_t>(TagKind::MetadataBlock) + 1;

std::string heading_level_name(std::uint8_t level) { return fmt::format("H{}", level); }

std::string link_type_name(LinkType type) {
  switch (type) {
    case LinkType::Inline: return "Inline";
    case LinkType::Reference: return "Reference";
    case LinkType::Collapsed: return "Collapsed";
    case LinkType::Shortcut: return "Shortcut";
    case LinkType::Autolink: return "Autolink";
    case LinkType::Email: return "Email";
  }
  // Only a value outside the enum gets here. The switch has no default label, so compilers can
  // warn when an enumerator lacks a case; the other name functions are built the same way.
  return "Inline";
}

std::string metadata_name(MetadataBlockKind kind) {
  return kind == MetadataBlockKind::Yaml ? "YamlStyle" : "PlusesStyle";
}

std::string alert_option(const std::optional<AlertKind>& alert) {
  return alert ? fmt::format("Some({})", alert_kind_name(*alert)) : "None";
}

// Keeps only what tells one End from another, not the whole payload. An ordered list that begins
// at 3 opens as List(Some(3)) and closes as List(true); a link closes as plain Link, without its
// address or title.
std::string end_form(const Tag& tag) {
  switch (tag.kind) {
    case TagKind::Heading: return fmt::format("Heading({})", heading_level_name(tag.heading_level));
    case TagKind::BlockQuote: return fmt::format("BlockQuote({})", alert_option(tag.alert));
    case TagKind::List: return fmt::format("List({})", tag.list_start ? "true" : "false");
    case TagKind::MetadataBlock: return fmt::format("MetadataBlock({})", metadata_name(tag.metadata_kind));
    default: return std::string(tag_kind_name(tag.kind));
  }
}

}  // namespace

// One array in kind order, which the inline parser indexes directly.
const Tag& Tag::plain(TagKind kind) {
  // Built once, on the first call, and never changed, so callers may keep pointers to the entries
  // for the rest of the program. Only the kind is set: the entry for Heading has level 0, and the
  // one for List reads as a bullet list.
  static const std::array<Tag, kTagKinds> tags = [] {
    std::array<Tag, kTagKinds> all;
    for (std::size_t i = 0; i < kTagKinds; ++i) all[i].kind = static_cast<TagKind>(i);
    return all;
  }();
  return tags[static_cast<std::size_t>(kind)];
}

std::string_view tag_kind_name(TagKind kind) {
  switch (kind) {
    case TagKind::Paragraph: return "Paragraph";
    case TagKind::Heading: return "Heading";
    case TagKind::BlockQuote: return "BlockQuote";
    case TagKind::CodeBlock: return "CodeBlock";
    case TagKind::HtmlBlock: return "HtmlBlock";
    case TagKind::List: return "List";
    case TagKind::Item: return "Item";
    case TagKind::FootnoteDefinition: return "FootnoteDefinition";
    case TagKind::DefinitionList: return "DefinitionList";
    case TagKind::DefinitionListTitle: return "DefinitionListTitle";
    case TagKind::DefinitionListDefinition: return "DefinitionListDefinition";
    case TagKind::Table: return "Table";
    case TagKind::TableHead: return "TableHead";
    case TagKind::TableRow: return "TableRow";
    case TagKind::TableCell: return "TableCell";
    case TagKind::Emphasis: return "Emphasis";
    case TagKind::Strong: return "Strong";
    case TagKind::Strikethrough: return "Strikethrough";
    case TagKind::Link: return "Link";
    case TagKind::Image: return "Image";
    case TagKind::MetadataBlock: return "MetadataBlock";
  }
  return "Paragraph";
}

std::string_view event_kind_name(EventKind kind) {
  switch (kind) {
    case EventKind::Start: return "Start";
    case EventKind::End: return "End";
    case EventKind::Text: return "Text";
    case EventKind::Code: return "Code";
    case EventKind::InlineMath: return "InlineMath";
    case EventKind::DisplayMath: return "DisplayMath";
    case EventKind::Html: return "Html";
    case EventKind::InlineHtml: return "InlineHtml";
    case EventKind::FootnoteReference: return "FootnoteReference";
    case EventKind::SoftBreak: return "SoftBreak";
    case EventKind::HardBreak: return "HardBreak";
    case EventKind::Rule: return "Rule";
    case EventKind::TaskListMarker: return "TaskListMarker";
  }
  return "Text";
}

std::string_view alignment_name(Alignment alignment) {
  switch (alignment) {
    case Alignment::None: return "None";
    case Alignment::Left: return "Left";
    case Alignment::Center: return "Center";
    case Alignment::Right: return "Right";
  }
  return "None";
}

std::string_view alert_kind_name(AlertKind kind) {
  switch (kind) {
    case AlertKind::Note: return "Note";
    case AlertKind::Tip: return "Tip";
    case AlertKind::Important: return "Important";
    case AlertKind::Warning: return "Warning";
    case AlertKind::Caution: return "Caution";
  }
  return "Note";
}

std::string debug_form(const Tag& tag) {
  switch (tag.kind) {
    case TagKind::Heading: {
      // Stands in for a missing attribute block, so that the code below needs no null checks and
      // prints id: None with empty classes and attrs.
      static const HeadingAttributes kNone;
      const HeadingAttributes& h = tag.heading_attributes ? *tag.heading_attributes : kNone;
      std::string classes;
      // The separator depends on whether anything has been written yet, so it falls between items
      // only: classes a and b give "a", "b".
      for (std::string_view c : h.classes) classes += (classes.empty() ? "" : ", ") + xstd::debug_quote(c);
      std::string attrs;
      for (const HeadingAttribute& a : h.attributes) {
        attrs += fmt::format("{}({}, {})", attrs.empty() ? "" : ", ", xstd::debug_quote(a.key),
                             a.value ? fmt::format("Some({})", xstd::debug_quote(*a.value)) : "None");
      }
      return fmt::format("Heading {{ level: {}, id: {}, classes: [{}], attrs: [{}] }}", heading_level_name(tag.heading_level),
                         h.id ? fmt::format("Some({})", xstd::debug_quote(*h.id)) : "None", classes, attrs);
    }
    case TagKind::BlockQuote: return fmt::format("BlockQuote({})", alert_option(tag.alert));
    case TagKind::CodeBlock:
      // The flag decides, not the info string: a fence without an info string still prints as
      // Fenced with an empty string, distinct from Indented.
      return tag.fenced ? fmt::format("CodeBlock(Fenced({}))", xstd::debug_quote(tag.info)) : "CodeBlock(Indented)";
    case TagKind::List:
      // Tests whether a number is present, not its value, so an ordered list starting at 0 prints
      // List(Some(0)) and not List(None).
      return tag.list_start ? fmt::format("List(Some({}))", *tag.list_start) : "List(None)";
    case TagKind::FootnoteDefinition: return fmt::format("FootnoteDefinition({})", xstd::debug_quote(tag.label));
    case TagKind::Table: {
      std::string cols;
      for (Alignment a : tag.alignments) cols += fmt::format("{}{}", cols.empty() ? "" : ", ", alignment_name(a));
      return fmt::format("Table([{}])", cols);
    }
    case TagKind::Link:
    case TagKind::Image:
      // The id shown is the tag's label field, which a footnote definition uses for its own label.
      return fmt::format("{} {{ link_type: {}, dest_url: {}, title: {}, id: {} }}", tag_kind_name(tag.kind),
                         link_type_name(tag.link_type), xstd::debug_quote(tag.dest_url), xstd::debug_quote(tag.title), xstd::debug_quote(tag.label));
    case TagKind::MetadataBlock: return fmt::format("MetadataBlock({})", metadata_name(tag.metadata_kind));
    default: return std::string(tag_kind_name(tag.kind));
  }
}

std::string debug_form(const Event& event) {
  switch (event.kind) {
    // Start and End must carry a tag, as it is dereferenced unchecked here and in the next case;
    // the remaining cases do not touch it.
    case EventKind::Start: return fmt::format("Start({})", debug_form(*event.tag));
    case EventKind::End: return fmt::format("End({})", end_form(*event.tag));
    case EventKind::SoftBreak:
    case EventKind::HardBreak:
    case EventKind::Rule: return std::string(event_kind_name(event.kind));
    case EventKind::TaskListMarker: return fmt::format("TaskListMarker({})", event.checked ? "true" : "false");
    // The kinds left are those that carry text, so a footnote reference prints its label in the
    // same way as a Text prints its words.
    default: return fmt::format("{}({})", event_kind_name(event.kind), xstd::debug_quote(event.text));
  }
}

}  // namespace markdown
