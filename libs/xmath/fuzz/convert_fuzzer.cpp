// libFuzzer target: converts arbitrary bytes as a LaTeX formula. Whatever
// the converter accepts must parse as markup and evaluate with no error
// but a file's (a formula may name an image the world does not have).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testing/fuzz_invariant.h"
#include "xmath/convert/convert.h"
#include "xmath/eval/content_debug.h"
#include "xmath/eval/eval.h"
#include "xmath/prelude.h"
#include "xmath/syntax/parser.h"
#include "xmath/typst_world.h"

namespace {

const xmath::TypstManager& manager() {
  static const xmath::TypstManager fontless = xmath::build_fontless_typst_manager();
  return fontless;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view latex(reinterpret_cast<const char*>(data), size);
  auto markup = xmath::convert::convert_math(latex);
  if (!markup) {
    if (markup.error().message().empty()) testing_support::fuzz_fail("an error without a message");
    return 0;
  }
  std::string source = std::string(xmath::math_prelude()) + "\n$" + *markup + "$";
  xmath::syntax::SyntaxTree tree = xmath::syntax::parse(source);
  if (!tree.errors.empty()) testing_support::fuzz_fail("converted markup does not parse");
  xmath::TypstWorld world(manager(), std::move(source));
  xmath::eval::EvalOutput out = xmath::eval::evaluate(world);
  for (const std::string& error : out.errors)
    if (!error.starts_with("file not found") && error != "failed to decode image")
      testing_support::fuzz_fail("converted markup does not evaluate");
  if (out.document) (void)xmath::eval::debug_form(out.document->body);
  return 0;
}
