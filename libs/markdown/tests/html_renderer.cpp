/*
 * Turns a flat stream of parse events into one HTML string in a single forward pass. Start and End
 * events write opening and closing tags straight to the output, and text is escaped on its way
 * there. What a later event needs but does not carry, such as the table's alignments or whether a
 * code block had text, is kept in members between calls. While an image is open, events take a
 * separate path that writes only its alternative text. The stream must be balanced, because
 * closing tags rely on state set by the opening ones. A Writer serves one run, as its output is
 * not cleared.
 */
#include "html_renderer.h"

#include <string_view>
#include <vector>

namespace markdown_test {
namespace {

using markdown::AlertKind;
using markdown::Alignment;
using markdown::Event;
using markdown::EventKind;
using markdown::LinkType;
using markdown::Tag;
using markdown::TagKind;

// Fits element text and double-quoted attribute values. A single quote passes through unchanged,
// so attributes filled by this must be written with double quotes.
void escape(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// Works byte by byte, so a character outside ASCII gives several escapes: U+00E9 is C3 A9 in UTF-8
// and becomes `%C3%A9`. A double quote becomes `%22` and so cannot end the attribute.
void escape_href(std::string& out, std::string_view url) {
  // The percent sign is kept, so a URL that is already encoded is not encoded twice: `%20` stays
  // as it is and does not become `%2520`.
  static constexpr std::string_view kSafe = "-_.+!*(),%#@?=;:/$~";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : url) {
    // Plain char may be signed; a byte such as 0xC3 would then be negative and index before the
    // start of kHex. Unsigned, it gives digits 12 and 3, "C3".
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kSafe.find(ch) != std::string_view::npos) {
      out += ch;
    } else if (ch == '&') {
      out += "&amp;";
    } else if (ch == '\'') {
      out += "&#x27;";
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

// The value starts with a space because it is appended directly after `<th` or `<td`; a column
// without alignment adds nothing.
std::string_view align_attr(Alignment a) {
  switch (a) {
    case Alignment::Left: return " align=\"left\"";
    case Alignment::Center: return " align=\"center\"";
    case Alignment::Right: return " align=\"right\"";
    default: return "";
  }
}

class Writer {
 public:
  std::string run(const markdown::Events& events) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      // The image's own Start still goes through start(), which sets the depth to 1; from the next
      // event on, everything up to its matching End comes here.
      if (m_alt_depth > 0) {
        alt_event(e);
        continue;
      }
      switch (e.kind) {
        case EventKind::Start: start(*e.tag); break;
        case EventKind::End: end(*e.tag); break;
        case EventKind::Text:
          if (m_in_metadata) break;
          escape(m_out, e.text);
          // Lets end() tell a code block with text from an empty one.
          if (m_in_code) m_code_text = true;
          break;
        case EventKind::Code:
          m_out += "<code>";
          escape(m_out, e.text);
          m_out += "</code>";
          break;
        case EventKind::InlineMath:
          m_out += "<span class=\"math math-inline\">";
          escape(m_out, e.text);
          m_out += "</span>";
          break;
        case EventKind::DisplayMath:
          m_out += "<span class=\"math math-display\">";
          escape(m_out, e.text);
          m_out += "</span>";
          break;
        // Raw HTML is copied without escaping, since its tags must reach the output as markup.
        case EventKind::Html:
        case EventKind::InlineHtml: m_out += e.text; break;
        case EventKind::FootnoteReference:
          // The target must equal the id written for the footnote's definition in start(); both
          // pass the label through escape(), so change them together.
          m_out += "<sup class=\"footnote-reference\"><a href=\"#";
          escape(m_out, e.text);
          m_out += "\">";
          escape(m_out, e.text);
          m_out += "</a></sup>";
          break;
        case EventKind::SoftBreak: m_out += '\n'; break;
        case EventKind::HardBreak: m_out += "<br />\n"; break;
        case EventKind::Rule:
          newline();
          m_out += "<hr />\n";
          break;
        case EventKind::TaskListMarker:
          m_out += e.checked ? "<input type=\"checkbox\" disabled=\"\" checked=\"\" /> " : "<input type=\"checkbox\" disabled=\"\" /> ";
          break;
      }
    }
    return m_out;
  }

 private:
  // Starts a fresh line only where one is needed: nothing at the start of the output or after a
  // line feed. A list nested in a tight item thus gives `<li>a`, a break and `<ul>`, while one
  // after `</p>` and its line feed gets no blank line.
  void newline() {
    if (!m_out.empty() && m_out.back() != '\n') m_out += '\n';
  }

  // An attribute cannot hold elements, so tags are dropped and only their text is kept: `![a
  // *b*](u)` gives the alt text `a b`. Raw HTML and footnote references add nothing.
  void alt_event(const Event& e) {
    switch (e.kind) {
      case EventKind::Start:
        // Nested images only count here. For `![a ![b](v) c](u)` the depth goes 1, 2, 1, 0 and the
        // alt text is `a b c`; without the count the inner End would close the outer tag.
        if (e.tag->kind == TagKind::Image) ++m_alt_depth;
        break;
      case EventKind::End:
        // The kind is tested first, so that the End of emphasis or a link inside the image does
        // not lower the depth. The quote written next closes the alt attribute that start() left
        // open.
        if (e.tag->kind == TagKind::Image && --m_alt_depth == 0) {
          m_out += '"';
          if (!m_image_title.empty()) {
            m_out += " title=\"";
            escape(m_out, m_image_title);
            m_out += '"';
          }
          m_out += " />";
        }
        break;
      case EventKind::Text:
      case EventKind::Code:
      case EventKind::InlineMath:
      case EventKind::DisplayMath: escape(m_out, e.text); break;
      case EventKind::SoftBreak:
      case EventKind::HardBreak: m_out += '\n'; break;
      default: break;
    }
  }

  void start(const Tag& tag) {
    switch (tag.kind) {
      case TagKind::Paragraph:
        newline();
        m_out += "<p>";
        break;
      case TagKind::Heading:
        newline();
        m_out += "<h" + std::to_string(tag.heading_level);
        if (const markdown::HeadingAttributes* h = tag.heading_attributes) {
          if (h->id) {
            m_out += " id=\"";
            escape(m_out, *h->id);
            m_out += '"';
          }
          if (!h->classes.empty()) {
            m_out += " class=\"";
            for (std::size_t i = 0; i < h->classes.size(); ++i) {
              if (i) m_out += ' ';
              escape(m_out, h->classes[i]);
            }
            m_out += '"';
          }
        }
        m_out += '>';
        break;
      case TagKind::BlockQuote:
        newline();
        m_out += "<blockquote>\n";
        break;
      case TagKind::CodeBlock: {
        newline();
        m_out += "<pre><code";
        // The language is the first word of the info string: `rust ignore` gives `rust`. With no
        // blank in it, find_first_of returns npos and substr takes the whole string.
        std::string_view info = tag.info;
        std::size_t space = info.find_first_of(" \t");
        std::string_view lang = info.substr(0, space);
        if (tag.fenced && !lang.empty()) {
          m_out += " class=\"language-";
          escape(m_out, lang);
          m_out += '"';
        }
        m_out += '>';
        m_in_code = true;
        m_code_text = false;
        break;
      }
      // No tag of its own: the markup arrives in the Html events that follow.
      case TagKind::HtmlBlock: newline(); break;
      case TagKind::List:
        newline();
        if (tag.list_start) {
          // A list starting at 1 needs no attribute, as that is the HTML default; one starting at
          // 0 is written with `start="0"`.
          m_out += *tag.list_start == 1 ? "<ol>\n" : "<ol start=\"" + std::to_string(*tag.list_start) + "\">\n";
        } else {
          m_out += "<ul>\n";
        }
        // end() picks the closing tag from this stack, which has one entry per open list, so an
        // ordered list inside a bullet list closes correctly.
        m_list_ordered.push_back(tag.list_start.has_value());
        break;
      case TagKind::Item:
        newline();
        // No line feed follows, so the text of a tight item stays on this line, while a paragraph
        // in a loose item moves to the next through newline().
        m_out += "<li>";
        break;
      case TagKind::FootnoteDefinition:
        newline();
        m_out += "<div class=\"footnote-definition\" id=\"";
        escape(m_out, tag.label);
        m_out += "\"><sup class=\"footnote-definition-label\">";
        escape(m_out, tag.label);
        m_out += "</sup>";
        break;
      case TagKind::DefinitionList:
        newline();
        m_out += "<dl>\n";
        break;
      case TagKind::DefinitionListTitle:
        newline();
        m_out += "<dt>";
        break;
      case TagKind::DefinitionListDefinition:
        newline();
        m_out += "<dd>";
        break;
      case TagKind::Table:
        newline();
        m_out += "<table>";
        // Kept for the cells, whose own tags are not asked for an alignment. One set is enough,
        // since the block parser lets a table contain no other block.
        m_alignments.assign(tag.alignments.begin(), tag.alignments.end());
        break;
      case TagKind::TableHead:
        m_out += "<thead><tr>";
        m_in_head = true;
        m_column = 0;
        break;
      case TagKind::TableRow:
        // The body opens with the first row after the head, so a table with only a head gets no
        // `<tbody>`; end() checks the same flag before closing it.
        if (!m_in_body) {
          m_out += "<tbody>";
          m_in_body = true;
        }
        m_out += "<tr>";
        m_column = 0;
        break;
      case TagKind::TableCell:
        m_out += m_in_head ? "<th" : "<td";
        // The check covers a row with more cells than the table has alignments; the extra cells
        // get no attribute.
        if (m_column < m_alignments.size()) m_out += align_attr(m_alignments[m_column]);
        m_out += '>';
        break;
      case TagKind::Emphasis: m_out += "<em>"; break;
      case TagKind::Strong: m_out += "<strong>"; break;
      case TagKind::Strikethrough: m_out += "<del>"; break;
      case TagKind::Link:
        m_out += "<a href=\"";
        if (tag.link_type == LinkType::Email) m_out += "mailto:";
        escape_href(m_out, tag.dest_url);
        m_out += '"';
        if (!tag.title.empty()) {
          m_out += " title=\"";
          escape(m_out, tag.title);
          m_out += '"';
        }
        m_out += '>';
        break;
      case TagKind::Image:
        m_out += "<img src=\"";
        escape_href(m_out, tag.dest_url);
        // The attribute is left open on purpose: alt_event() fills it and closes the tag at the
        // image's End.
        m_out += "\" alt=\"";
        // The title comes after the alt text in the output, so it has to wait until that text is
        // complete.
        m_image_title = std::string(tag.title);
        m_alt_depth = 1;
        break;
      case TagKind::MetadataBlock: m_in_metadata = true; break;
    }
  }

  void end(const Tag& tag) {
    switch (tag.kind) {
      case TagKind::Paragraph: m_out += "</p>\n"; break;
      case TagKind::Heading: m_out += "</h" + std::to_string(tag.heading_level) + ">\n"; break;
      case TagKind::BlockQuote:
        newline();
        m_out += "</blockquote>\n";
        break;
      case TagKind::CodeBlock:
        // An empty block must stay `<pre><code></code></pre>`; newline() alone would add a break
        // there, because the output ends in `>`.
        if (m_code_text) newline();
        m_out += "</code></pre>\n";
        m_in_code = false;
        break;
      case TagKind::HtmlBlock: newline(); break;
      case TagKind::List:
        newline();
        m_out += m_list_ordered.back() ? "</ol>\n" : "</ul>\n";
        m_list_ordered.pop_back();
        break;
      case TagKind::Item: m_out += "</li>\n"; break;
      case TagKind::FootnoteDefinition:
        newline();
        m_out += "</div>\n";
        break;
      case TagKind::DefinitionList:
        newline();
        m_out += "</dl>\n";
        break;
      case TagKind::DefinitionListTitle: m_out += "</dt>\n"; break;
      case TagKind::DefinitionListDefinition: m_out += "</dd>\n"; break;
      case TagKind::Table:
        if (m_in_body) m_out += "</tbody>";
        m_out += "</table>\n";
        m_in_body = false;
        break;
      case TagKind::TableHead:
        m_out += "</tr></thead>";
        // Cleared only now, because both the start and the end of a head cell use it to choose
        // `th` over `td`.
        m_in_head = false;
        break;
      case TagKind::TableRow: m_out += "</tr>"; break;
      case TagKind::TableCell:
        m_out += m_in_head ? "</th>" : "</td>";
        // Moves on at the end of a cell, so that each cell's start sees its own index, beginning
        // with 0 in each row.
        ++m_column;
        break;
      case TagKind::Emphasis: m_out += "</em>"; break;
      case TagKind::Strong: m_out += "</strong>"; break;
      case TagKind::Strikethrough: m_out += "</del>"; break;
      case TagKind::Link: m_out += "</a>"; break;
      // In a balanced stream alt_event() takes the image's End and writes the rest of the tag, so
      // nothing is left to do here.
      case TagKind::Image: break;
      case TagKind::MetadataBlock: m_in_metadata = false; break;
    }
  }

  std::string m_out;
  std::vector<bool> m_list_ordered;
  std::vector<Alignment> m_alignments;
  std::size_t m_column { 0 };
  bool m_in_head { false };
  bool m_in_body { false };
  bool m_in_code { false };
  bool m_code_text { false };
  bool m_in_metadata { false };
  // The number of images open around the current event; above zero, run() sends events to
  // alt_event().
  int m_alt_depth { 0 };
  std::string m_image_title;
};

}  // namespace

// A new Writer for each call, so no output or table state carries over from one document to the
// next.
std::string render_html(const markdown::Events& events) { return Writer().run(events); }

}  // namespace markdown_test
