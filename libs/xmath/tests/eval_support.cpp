#include "eval_support.h"

#include "xmath/convert/convert.h"
#include "xmath/eval/content_debug.h"
#include "xmath/eval/library.h"
#include "xmath/font/font_book.h"
#include "xmath/prelude.h"

namespace xmath::testing {

namespace {
const eval::Library& shared_library() {
  static const std::shared_ptr<const eval::Library> library = eval::Library::standard();
  return *library;
}

std::string joined(const std::vector<std::string>& errors) {
  std::string out;
  for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e;
  return out;
}

// The equation's body inside the text rule the source wraps it in.
std::string equation_body(const eval::Content& body) {
  const eval::Content* at = &body;
  while (const auto* style = at->as<eval::TextStyle>()) at = &style->body;
  if (const auto* eq = at->as<eval::Equation>()) return eval::debug_form(eq->body);
  return eval::debug_form(*at);
}
}  // namespace

MemoryWorld::MemoryWorld(std::string source) : m_source(std::move(source)) {}

const eval::Library& MemoryWorld::library() const { return shared_library(); }

const font::FontBook& MemoryWorld::book() const {
  static const font::FontBook empty;
  return empty;
}

xstd::Result<std::string_view> MemoryWorld::source(const eval::FileId& id) const {
  if (id != main()) return eval::file_not_found(id);
  return std::string_view(m_source);
}

xstd::Result<std::span<const std::uint8_t>> MemoryWorld::file(const eval::FileId& id) const {
  if (id != main()) return eval::file_not_found(id);
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(m_source.data()), m_source.size());
}

eval::EvalOutput evaluate_source(std::string source) {
  MemoryWorld world(std::move(source));
  return eval::evaluate(world);
}

std::string math_tree(std::string_view math) {
  std::string source(math_prelude());
  source += "\n$";
  source += math;
  source += "$";
  eval::EvalOutput out = evaluate_source(std::move(source));
  if (!out.document) return "error: " + joined(out.errors);
  return equation_body(out.document->body);
}

std::string latex_tree(std::string_view latex) {
  auto markup = convert::convert_math(latex);
  if (!markup) return "error: " + markup.error().message();
  return math_tree(*markup);
}

std::string converted(std::string_view latex) {
  auto markup = convert::convert_math(latex);
  if (!markup) return "error: " + markup.error().message();
  return *markup;
}

}  // namespace xmath::testing
