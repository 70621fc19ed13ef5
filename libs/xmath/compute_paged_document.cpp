/*
 * Turns a formula, a font size and a colour into a laid-out document or an error. The formula is
 * converted to Typst markup, joined to the prelude and text settings, and placed after the page
 * rule; that source is then evaluated and laid out. compute_paged_document() tries the manager's
 * cache first and stores the outcome there, while evaluate_formula() stops after evaluation and
 * does not use the cache.
 */
#include "xmath/compute_paged_document.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "loom/geometry/units.h"
#include "xlog/xlog.h"
#include "xmath/document_cache.h"
#include "xmath/convert/convert.h"
#include "xmath/eval/eval.h"
#include "xmath/layout/layout.h"
#include "xmath/prelude.h"
#include "xmath/typst_world.h"

namespace xmath {

namespace {
// Automatic sizes and no margin make the page fit its content, so the page has the size of the
// formula.
constexpr std::string_view kPageRule = "#set page(width: auto, height: auto, margin: 0pt)\n";

unsigned channel_byte(float channel) {
  // NaN would pass through clamp, and converting it to an integer is undefined. Other values are
  // rounded and then clamped: 0.5 gives 127.5 and so 128, and 1.2 gives 306 and so 255.
  if (std::isnan(channel)) return 0;
  float scaled = std::round(channel * 255.0f);
  return static_cast<unsigned>(std::clamp(scaled, 0.0f, 255.0f));
}
}  // namespace

// The quotes are part of the result, since it becomes the string argument of rgb() in the source.
std::string color_literal(const color::Hsla& color) {
  color::Rgba rgba = color.to_rgba();
  return fmt::format("\"#{:02x}{:02x}{:02x}{:02x}\"", channel_byte(rgba.r), channel_byte(rgba.g), channel_byte(rgba.b),
                     channel_byte(rgba.a));
}

std::string font_size_text(float font_size) { return loom::geometry::shortest_decimal(font_size); }

xstd::Result<std::string> formula_body_text(std::string_view formula, float font_size, const color::Hsla& color) {
  std::string markup = TRY(convert::convert_math(formula));
  std::string body(math_prelude());
  body += "\n#set text(size: ";
  body += font_size_text(font_size);
  body += "pt, fill: rgb(";
  body += color_literal(color);
  body += "))\n$";
  body += markup;
  // No blanks are added inside the dollar signs: in Typst, blanks at both ends would turn the
  // inline formula into a block.
  body += '$';
  return body;
}

std::string formula_source_text(std::string_view body) {
  std::string source(kPageRule);
  source += body;
  return source;
}

namespace {

xstd::Result<eval::EvaluatedDocument> evaluate_world(const TypstWorld& world) {
  eval::EvalOutput output = eval::evaluate(world);
  // Errors count only when there is no document; they are then joined, one to a line.
  if (!output.document) {
    std::string message;
    for (const std::string& error : output.errors) {
      if (!message.empty()) message += '\n';
      message += error;
    }
    return xstd::Error(std::move(message));
  }
  return std::move(*output.document);
}

xstd::Result<std::shared_ptr<const frame::PagedDocument>> compile(const TypstManager& manager, std::string source) {
  // Evaluation and layout both read this world, so it has to live until lay_out() returns.
  TypstWorld world(manager, std::move(source));
  eval::EvaluatedDocument evaluated = TRY(evaluate_world(world));
  frame::PagedDocument document = TRY(layout::lay_out(evaluated, world));
  return std::make_shared<const frame::PagedDocument>(std::move(document));
}

}  // namespace

xstd::Result<eval::EvaluatedDocument> evaluate_formula(const TypstManager& manager, std::string_view formula,
                                                       float font_size, const color::Hsla& color) {
  std::string body = TRY(formula_body_text(formula, font_size, color));
  XLOG_DEBUG("xmath::compute_paged_document", "typst_text={}", body);
  TypstWorld world(manager, formula_source_text(body));
  return evaluate_world(world);
}

xstd::Result<std::shared_ptr<const frame::PagedDocument>> compute_paged_document(const TypstManager& manager,
                                                                                std::string_view formula,
                                                                                float font_size,
                                                                                const color::Hsla& color) {
  std::string body = TRY(formula_body_text(formula, font_size, color));
  XLOG_DEBUG("xmath::compute_paged_document", "typst_text={}", body);
  std::string source = formula_source_text(body);
  // The key is the full source, so the same formula in another size or colour is a separate entry.
  // Conversion errors have already returned above and are not cached.
  if (manager.documents)
    if (auto hit = manager.documents->find(source)) {
      // An entry without a document is a remembered failure, returned without compiling again.
      if (!hit->document) return xstd::Error(std::move(hit->error));
      return std::move(hit->document);
    }
  // The source is passed as a copy because it is still needed as the cache key below.
  auto compiled = compile(manager, source);
  if (manager.documents) {
    CachedDocument entry;
    if (compiled) {
      // Copies the shared pointer, so the cache and the caller share one immutable document.
      entry.document = *compiled;
    } else {
      entry.error = compiled.error().message();
    }
    manager.documents->insert(std::move(source), std::move(entry));
  }
  return compiled;
}

}  // namespace xmath
