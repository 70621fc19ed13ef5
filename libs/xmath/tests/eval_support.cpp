#include "eval_support.h"

#include "xmath/convert/convert.h"
#include "xmath/eval/content_debug.h"
#include "xmath/prelude.h"
#include "xmath/typst_world.h"

namespace xmath::testing {

namespace {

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

const TypstManager& fontless_manager() {
  static const TypstManager manager = build_fontless_typst_manager();
  return manager;
}

eval::EvalOutput evaluate_source(std::string source) {
  TypstWorld world(fontless_manager(), std::move(source));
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
