#pragma once
// The evaluation half of a compile: the world's main source parsed and
// evaluated into the document's content tree and page settings, which the
// layout then sets. Errors of every kind (syntax, evaluation, files) come
// back as their messages, in order, with exact repeats left out.
//
//   EvalOutput out = evaluate(world);
//   if (out.document) lay_out(out.document->page, out.document->body);

#include <optional>
#include <string>
#include <vector>

#include "xmath/eval/content.h"

namespace xmath::eval {

class World;

// A page of auto width or height takes the size of its content; an auto
// margin is the default margin the layout computes from the page size.
struct PageSettings {
  std::optional<Length> width { Length {595.28, 0} };
  std::optional<Length> height { Length {841.89, 0} };
  std::optional<Length> margin;
};

struct EvaluatedDocument {
  PageSettings page;
  // The file's markup; text properties of set rules wrap what follows them.
  Content body;
};

struct EvalOutput {
  std::optional<EvaluatedDocument> document;
  std::vector<std::string> errors;
};

// Evaluation stops collecting after this many errors.
inline constexpr std::size_t kMaxErrors = 64;
// Closure calls deeper than this fail instead of exhausting the stack.
inline constexpr int kMaxCallDepth = 64;
// Calls and loop rounds of one evaluation; a formula takes a few dozen.
inline constexpr std::size_t kMaxSteps = 200'000;
// Items of an array or a sequence, bytes of a string.
inline constexpr std::size_t kMaxValueSize = 1 << 20;

EvalOutput evaluate(const World& world);

}  // namespace xmath::eval
