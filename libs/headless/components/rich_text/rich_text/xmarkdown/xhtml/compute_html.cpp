/*
 * Parses an HTML fragment with gumbo and walks the tree depth first, appending markup items to the
 * caller's vector. compute_html owns the tree for the length of the call, while HtmlWalk borrows
 * the vector and the running counter by reference and updates both in place. Elements without a
 * case of their own add no item and pass the walk on to their children, which is how the html,
 * head and body nodes that gumbo supplies vanish from the result. Positions come from the s, e and
 * r of the call, not from the tree.
 */
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/compute_html.h"

#include <gumbo.h>

#include <charconv>
#include <memory>
#include <string>

#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/xhelper/xattribute.h"
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/xhelper/xstyle_from_class.h"
#include "xlog/xlog.h"

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml {

namespace {

constexpr std::string_view kTarget = "headless::components::rich_text::rich_text::xmarkdown::xhtml::compute_html";

using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using xhelper::attribute_value;

// Lets unique_ptr release the tree with the same options it was parsed with, since gumbo frees
// through the deallocator they name.
struct GumboOutputDelete {
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// A width or height attribute: "50%" a fraction, "160" or "160px" pixels;
// anything else none.
std::optional<Length> attribute_length(const std::optional<xstd::SharedString>& value) {
  if (!value) return std::nullopt;
  std::string_view text = value->view();
  bool percent = text.ends_with('%');
  // The suffix is stripped repeatedly, so "50%%" still reads as 50 percent. "50%px" takes the
  // pixel branch, keeps its "%" and is then rejected as a number.
  if (percent) {
    while (text.ends_with('%')) text.remove_suffix(1);
  } else {
    while (text.ends_with("px")) text.remove_suffix(2);
  }
  // from_chars takes a leading minus but no plus, so one plus is dropped by hand: "+160" gives
  // 160, "++160" none.
  if (text.starts_with('+')) text.remove_prefix(1);
  float number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The number must fill the whole text; "12em" stops at the "e" and gives none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return percent ? Length(DefiniteLength::fraction(number / 100.0f)) : Length(DefiniteLength::pixels(number));
}

loom::style::StyleRefinement refined(const loom::style::StyleRefinement& with) {
  loom::style::StyleRefinement style;
  style.refine(with);
  return style;
}

// Holds references to the output and the counter, so it must not outlive the call that made it.
class HtmlWalk {
 public:
  HtmlWalk(std::vector<RichTextMarkup>& out, std::size_t s, std::size_t e, std::size_t& r)
      : m_out(out), m_s(s), m_e(e), m_r(r) {}

  // node, children and element call each other recursively, so items come out in document order. A
  // template shares the element member of gumbo's union and is walked like any element.
  void node(const GumboNode& node) {
    switch (node.type) {
      case GUMBO_NODE_DOCUMENT: children(node.v.document.children); break;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: text(node.v.text.text); break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: element(node.v.element); break;
      case GUMBO_NODE_COMMENT: break;
    }
  }

 private:
  // Reads the counter at the moment of the call: a div that holds one "\n" text node opens with r
  // and closes with r + 1.
  RichTextIx at(std::size_t utf8) const { return {utf8, m_r}; }

  void children(const GumboVector& list) {
    for (unsigned i = 0; i < list.length; ++i) node(*static_cast<const GumboNode*>(list.data[i]));
  }

  void text(std::string_view contents) {
    XLOG_DEBUG(kTarget, "contents={}", contents);
    // Only a text of exactly one line feed counts; " " or "\n\n" goes on to the paragraph below.
    if (contents == "\n") {
      ++m_r;
      return;
    }
    // NOTE: no source position can be given for text inside the HTML, so it
    // leaves an empty paragraph.
    m_out.push_back(Tag {ParagraphTag {}});
    m_out.push_back(Text {});
    m_out.push_back(TagEnd {ParagraphTagEnd {}});
  }

  // Each Tag pushed here is followed by its matching TagEnd, and only a div puts its children
  // between the two. A video, embed or image without a src adds nothing at all.
  void element(const GumboElement& element) {
    switch (element.tag) {
      case GUMBO_TAG_IMG:
        if (auto image = image_tag(element)) {
          m_out.push_back(Tag {std::move(*image)});
          m_out.push_back(TagEnd {ImageTagEnd {at(m_e)}});
        }
        break;
      case GUMBO_TAG_DIV:
        m_out.push_back(Tag {DivTag {at(m_s), refined(xhelper::style_from_class(attribute_value(element, "class"))),
                                     std::nullopt}});
        children(element.children);
        m_out.push_back(TagEnd {DivTagEnd {at(m_e)}});
        break;
      case GUMBO_TAG_VIDEO:
        if (auto url = attribute_value(element, "src")) {
          auto class_text = attribute_value(element, "class");
          // The class text is used twice, once parsed into the style and once kept as written.
          m_out.push_back(Tag {VideoTag {std::move(*url), attribute_value(element, "title"), at(m_s),
                                         refined(xhelper::style_from_class(class_text)), class_text}});
          m_out.push_back(TagEnd {VideoTagEnd {at(m_e)}});
        }
        break;
      case GUMBO_TAG_EMBED:
        if (auto url = attribute_value(element, "src")) {
          m_out.push_back(Tag {EmbedTag {at(m_s), std::move(*url), attribute_value(element, "name"),
                                         attribute_value(element, "type"),
                                         refined(xhelper::style_from_class(attribute_value(element, "class")))}});
          m_out.push_back(TagEnd {EmbedTagEnd {at(m_e)}});
        }
        break;
      case GUMBO_TAG_AUDIO:
        // Its source children are not read: no track is listed.
        m_out.push_back(Tag {AudioTag {{}, at(m_s)}});
        m_out.push_back(TagEnd {AudioTagEnd {at(m_e)}});
        break;
      default: children(element.children); break;
    }
  }

  std::optional<ImageTag> image_tag(const GumboElement& element) const {
    auto url = attribute_value(element, "src");
    // Only a missing src drops the image; an empty one is returned as an empty string and passes.
    if (!url) return std::nullopt;
    ImageTag image;
    image.url = std::move(*url);
    image.title = attribute_value(element, "title");
    image.alt_text = attribute_value(element, "alt");
    image.class_name = attribute_value(element, "class");
    image.rich_text_ix = at(m_s);
    image.object_fit = ObjectFit::None;
    loom::style::StyleRefinement style = xhelper::style_from_class(image.class_name);
    // Runs after the class style so that a readable attribute wins: class "w-[100px]" with
    // width="160" gives 160 pixels. An unreadable attribute leaves the size from the class.
    if (auto height = attribute_length(attribute_value(element, "height"))) style.size.height = *height;
    if (auto width = attribute_length(attribute_value(element, "width"))) style.size.width = *width;
    image.style = refined(style);
    return image;
  }

  std::vector<RichTextMarkup>& m_out;
  std::size_t m_s;
  std::size_t m_e;
  std::size_t& m_r;
};

}  // namespace

void compute_html(std::vector<RichTextMarkup>& out, std::size_t s, std::size_t e, std::size_t& r,
                  std::string_view html) {
  XLOG_DEBUG(kTarget, "html={}, utf8_range={}..{}", html, s, e);
  // The parser is given a pointer and a length, so `html` needs no terminating null.
  std::unique_ptr<GumboOutput, GumboOutputDelete> document(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
  if (!document) return;
  HtmlWalk(out, s, e, r).node(*document->document);
}

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml
