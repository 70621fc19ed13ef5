// libFuzzer target: parses and evaluates arbitrary bytes as a markup file.
// Errors are fine; crashes, hangs and a document without its errors are not.

#include <cstddef>
#include <cstdint>
#include <string>

#include "testing/fuzz_invariant.h"
#include "xmath/eval/content_debug.h"
#include "xmath/eval/eval.h"
#include "xmath/typst_world.h"

namespace {

const xmath::TypstManager& manager() {
  static const xmath::TypstManager fontless = xmath::build_fontless_typst_manager();
  return fontless;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  xmath::TypstWorld world(manager(), std::string(reinterpret_cast<const char*>(data), size));
  xmath::eval::EvalOutput out = xmath::eval::evaluate(world);
  if (out.document && !out.errors.empty()) testing_support::fuzz_fail("a document with errors");
  if (!out.document && out.errors.empty()) testing_support::fuzz_fail("no document and no error");
  for (const std::string& error : out.errors)
    if (error.empty()) testing_support::fuzz_fail("an error without a message");
  if (out.document) (void)xmath::eval::debug_form(out.document->body);
  return 0;
}
