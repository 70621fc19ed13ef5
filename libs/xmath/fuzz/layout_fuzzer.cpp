// libFuzzer target: typesets arbitrary bytes as a LaTeX formula with the
// built-in fonts. Errors are fine; crashes, hangs and a document whose
// frames hold lengths that are not numbers are not.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "color/color.h"
#include "testing/fuzz_invariant.h"
#include "xmath/compute_paged_document.h"
#include "xmath/frame/frame.h"
#include "xmath/typst_manager.h"

namespace {

const xmath::TypstManager& manager() {
  static const xmath::TypstManager fonts = xmath::build_typst_manager();
  return fonts;
}

void check(const xmath::frame::Frame& frame) {
  if (!std::isfinite(frame.width()) || !std::isfinite(frame.height())) testing_support::fuzz_fail("a frame size");
  for (const auto& [position, item] : frame.items()) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) testing_support::fuzz_fail("an item position");
    if (const auto* group = std::get_if<xmath::frame::GroupItem>(&item)) check(*group->frame);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view latex(reinterpret_cast<const char*>(data), size);
  auto document = xmath::compute_paged_document(manager(), latex, 16, color::Hsla::black());
  if (!document) {
    if (document.error().message().empty()) testing_support::fuzz_fail("an error without a message");
    return 0;
  }
  for (const auto& page : (*document)->pages) check(page.frame);
  return 0;
}
