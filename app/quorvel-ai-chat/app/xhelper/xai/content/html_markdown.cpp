/*
 * Converts an HTML page to simple markdown. Gumbo parses the page into a tree, Writer::node walks
 * it recursively and appends text and marks to one string, and finish then shrinks the white space
 * in it. The walk can therefore write line feeds freely, since finish, which has to run last,
 * reduces the surplus.
 */
#include "app/xhelper/xai/content/html_markdown.h"

#include <gumbo.h>

#include <string>

namespace quorvel_ai_chat::app::xhelper::xai::content {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

class Writer {
 public:
  void node(const GumboNode* n) {
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA || n->type == GUMBO_NODE_WHITESPACE) {
      // Text inside an SVG is left out, however deep it lies.
      if (m_in_svg) return;
      m_out += n->v.text.text;
      return;
    }
    if (n->type == GUMBO_NODE_DOCUMENT) {
      children(&n->v.document.children);
      return;
    }
    // Comments end here. Templates go on, as Gumbo keeps their data in v.element too.
    if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) return;
    const GumboElement& e = n->v.element;
    switch (e.tag) {
      // These are skipped with all they contain, so the page's title is not in the result.
      case GUMBO_TAG_HEAD:
      case GUMBO_TAG_NAV:
      case GUMBO_TAG_SCRIPT:
      case GUMBO_TAG_NOSCRIPT:
      case GUMBO_TAG_STYLE: return;
      case GUMBO_TAG_SVG: {
        // Put back afterwards rather than set to false, so that the end of a nested SVG does not
        // let the outer one's text through.
        const bool outer = m_in_svg;
        m_in_svg = true;
        children(&e.children);
        m_in_svg = outer;
        return;
      }
      case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
      case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6:
        block();
        // The level comes from the tag's distance to H1, as Gumbo numbers H1 to H6 in a row: H3
        // gives 3 and so "### ".
        m_out += std::string(static_cast<std::size_t>(e.tag - GUMBO_TAG_H1 + 1), '#') + " ";
        children(&e.children);
        block();
        return;
      case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE:
      case GUMBO_TAG_MAIN: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_TABLE:
      case GUMBO_TAG_TR: case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_BLOCKQUOTE:
        block();
        children(&e.children);
        block();
        return;
      case GUMBO_TAG_LI:
        m_out += "\n- ";
        children(&e.children);
        return;
      case GUMBO_TAG_BR: m_out += '\n'; return;
      case GUMBO_TAG_HR: block(); m_out += "---"; block(); return;
      case GUMBO_TAG_STRONG: case GUMBO_TAG_B: wrap(e, "**"); return;
      case GUMBO_TAG_EM: case GUMBO_TAG_I: wrap(e, "*"); return;
      case GUMBO_TAG_CODE: wrap(e, "`"); return;
      case GUMBO_TAG_PRE: block(); m_out += "```\n"; children(&e.children); m_out += "\n```"; block(); return;
      case GUMBO_TAG_A: {
        const GumboAttribute* href = gumbo_get_attribute(&e.attributes, "href");
        // An anchor without href is no link; leaving the switch still writes its text.
        if (!href) break;
        m_out += '[';
        children(&e.children);
        m_out += "](";
        m_out += href->value;
        m_out += ')';
        return;
      }
      case GUMBO_TAG_IMG: {
        const GumboAttribute* src = gumbo_get_attribute(&e.attributes, "src");
        const GumboAttribute* alt = gumbo_get_attribute(&e.attributes, "alt");
        // Without src nothing is written; without alt the brackets stay empty.
        if (src) m_out += std::string("![") + (alt ? alt->value : "") + "](" + src->value + ")";
        return;
      }
      // Each cell brings its own separator in front, so cells a and b give " | a | b".
      case GUMBO_TAG_TD: case GUMBO_TAG_TH: m_out += " | "; children(&e.children); return;
      // Tags not named above add no marks, but their children are still written.
      default: break;
    }
    children(&e.children);
  }

  std::string finish() {
    // Each run of white space shrinks to its first character, both ends trimmed.
    std::string out;
    out.reserve(m_out.size());
    bool in_run = false;
    // Two paragraphs a and b arrive as "\na\n\nb\n" and leave as "a\nb" after the trim. A run that
    // starts with a space stays a space, even with a line feed in it.
    for (char c : m_out) {
      if (is_space(c)) {
        if (!in_run) out += c;
        in_run = true;
      } else {
        out += c;
        in_run = false;
      }
    }
    std::size_t b = 0;
    while (b < out.size() && is_space(out[b])) ++b;
    // Stops at b, so a text of white space alone gives an empty string.
    std::size_t e = out.size();
    while (e > b && is_space(out[e - 1])) --e;
    return out.substr(b, e - b);
  }

 private:
  void children(const GumboVector* list) {
    for (unsigned i = 0; i < list->length; ++i) node(static_cast<const GumboNode*>(list->data[i]));
  }
  void wrap(const GumboElement& e, const char* mark) {
    m_out += mark;
    children(&e.children);
    m_out += mark;
  }
  // A block boundary: a line feed that the white-space rule keeps as the run's first character.
  void block() { m_out += '\n'; }

  std::string m_out;
  bool m_in_svg { false };
};

}  // namespace

std::string html_to_markdown(std::string_view html) {
  // The length is passed along, so the view need not end in a zero byte.
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  Writer writer;
  // The nodes belong to output, so the walk has to finish before it is destroyed; the writer holds
  // copies of their text.
  writer.node(output->document);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return writer.finish();
}

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
