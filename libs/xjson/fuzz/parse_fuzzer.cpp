// libFuzzer target: the JSON reader on arbitrary text. Checks that the tree
// reader's offsets stay inside the text, that what it writes reads back to
// the same text, and that the reader that scans records straight from the
// text agrees with the tree wherever it takes a text at all.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fuzz_invariant.h"
#include "xjson/codec.h"
#include "xjson/debug.h"
#include "xjson/parse.h"

namespace {

using testing_support::fuzz_fail;

void check_offsets(const xjson::Value& v, std::size_t size) {
  if (v.begin_offset() > v.end_offset() || v.end_offset() > size) fuzz_fail("value offsets outside the text");
  if (v.is_array())
    for (const xjson::Value& e : v.as_array()) check_offsets(e, size);
  if (v.is_object())
    for (const xjson::Member& m : v.as_object()) {
      if (m.key_end > size) fuzz_fail("key end outside the text");
      check_offsets(m.value, size);
    }
}

template <class T>
void scan_agrees_with_tree(std::string_view text) {
  std::optional<std::string> scanned;
  {
    xjson::Scanner s(text);
    T out {};
    if (xjson::scan(s, out) && s.finish()) scanned = xjson::to_json(out);
  }
  auto read = xjson::from_str<T>(text);
  if (scanned && (!read || xjson::to_json(read.value()) != *scanned)) fuzz_fail("scan and tree read differently");
  if (read) {
    (void)xjson::to_debug(read.value()).size();
    (void)xjson::to_debug_multiline(read.value()).size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  xjson::ParseOptions options;
  options.keep_duplicate_keys = data[0] & 1;
  std::size_t consumed = 0;
  if (data[0] & 2) options.consumed = &consumed;
  auto parsed = xjson::parse(text, options);
  if (!parsed) {
    (void)parsed.error().display().size();
  } else {
    if (options.consumed && consumed > text.size()) fuzz_fail("consumed more than the text");
    check_offsets(parsed.value(), text.size());
    const std::string written = xjson::to_json(parsed.value());
    auto again = xjson::parse(written, options);
    if (!again) fuzz_fail("written text does not read back");
    if (xjson::to_json(again.value()) != written) fuzz_fail("written text reads back differently");
    (void)xjson::to_debug(parsed.value()).size();
  }
  switch ((data[0] >> 2) % 4) {
    case 0: scan_agrees_with_tree<xjson::Value>(text); break;
    case 1: scan_agrees_with_tree<std::vector<std::optional<std::string>>>(text); break;
    case 2: scan_agrees_with_tree<std::map<std::string, std::vector<double>>>(text); break;
    case 3: scan_agrees_with_tree<std::map<std::string, std::int64_t>>(text); break;
  }
  return 0;
}
