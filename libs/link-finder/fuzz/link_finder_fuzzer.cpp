// libFuzzer target: the link finder on arbitrary text under each option
// set. Checks that the links are inside the text, in order, never overlap
// and are not empty.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "link-finder/link_finder.h"
#include "testing/fuzz_invariant.h"

using testing_support::fuzz_fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  link_finder::Options options;
  options.bare_domains = data[0] & 1;
  options.emails = data[0] & 2;
  std::size_t last_end = 0;
  for (const link_finder::LinkSpan& link : link_finder::find_links(text, options)) {
    if (link.start >= link.end || link.end > text.size()) fuzz_fail("link outside the text or empty");
    if (link.start < last_end) fuzz_fail("links overlap or out of order");
    if (!options.emails && link.kind == link_finder::LinkKind::Email) fuzz_fail("e-mail found without the option");
    last_end = link.end;
  }
  return 0;
}
