#include "xmath/eval/content.h"

#include "xmath/eval/content_debug.h"

namespace xmath::eval {

namespace {
const std::shared_ptr<const Node>& empty_sequence() {
  static const std::shared_ptr<const Node> node = std::make_shared<const Node>(Node {Sequence {}});
  return node;
}
}  // namespace

Content::Content() : m_node(empty_sequence()) {}

Content Content::atom(std::string text, MathClass cls) { return make(Atom {std::move(text), cls}); }

Content Content::text(std::string text) { return make(TextRun {std::move(text)}); }

Content Content::sequence(std::vector<Content> children) {
  if (children.empty()) return Content();
  return make(Sequence {std::move(children)});
}

bool Content::empty() const {
  const Sequence* seq = as<Sequence>();
  return seq && seq->children.empty();
}

bool operator==(const Content& a, const Content& b) {
  return a.m_node == b.m_node || debug_form(a) == debug_form(b);
}

const char* class_name(MathClass cls) {
  switch (cls) {
    case MathClass::Ordinary: return "ord";
    case MathClass::Operator: return "op";
    case MathClass::Binary: return "bin";
    case MathClass::Relation: return "rel";
    case MathClass::Opening: return "open";
    case MathClass::Closing: return "close";
    case MathClass::Punctuation: return "punct";
  }
  return "ord";
}

}  // namespace xmath::eval
