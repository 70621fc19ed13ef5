// A reply streamed in random pieces, now and then cut back or changed in
// the middle: after every step, converting only what may have changed
// (update_markup, and the element's markup history over it) must give
// exactly the markup of converting the whole text.
// The input's first bytes drive the pieces; the rest is the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"

namespace rt = headless::components::rich_text::rich_text;

namespace {

std::string fmt_byte(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", c);
  return buf;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c >= 0x7f) out += fmt_byte(c);
    else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  // Steps from the first eight bytes; the text from the rest.
  FuzzedDataProvider steps(data, 8);
  const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
  std::uint64_t seed = steps.ConsumeIntegral<std::uint64_t>() | 1;
  auto next_random = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  std::string previous, current;
  std::size_t taken = 0;
  rt::markdown::UpdatedMarkup state;
  rt::markdown::MarkupHistory history;
  rt::RichTextMarkups shown;  // held as the renderer holds it
  while (taken < text.size()) {
    const std::uint64_t r = next_random();
    if (r % 23 == 0 && !current.empty()) {
      current.resize(next_random() % current.size());  // cut back
    } else if (r % 29 == 0 && !current.empty()) {
      current[next_random() % current.size()] = text[next_random() % text.size()];  // changed elsewhere
    } else {
      const std::size_t piece = 1 + (r >> 8) % 12;
      current += text.substr(taken, piece);
      taken += piece;
    }
    rt::markdown::UpdatedMarkup next = (r >> 40) % 4 == 0
                                           ? rt::markdown::update_markup(previous, std::move(state.items), std::move(state.resume), current)
                                           : rt::markdown::update_markup(previous, state.items, state.resume, current);
    const std::string whole = rt::debug(rt::markdown::markdown_to_markup(current));
    if (rt::debug(next.items) != whole) {
      std::fprintf(stderr, "update differs from a whole conversion after %zu reused items\nbefore: %s\nnow: %s\n",
                   next.reused_items, escaped(previous).c_str(), escaped(current).c_str());
      std::abort();
    }
    if (r % 5 != 0) {  // now and then a frame without a change
      shown = history.update(xstd::SharedString(current));
      if (rt::debug(*shown) != whole) {
        std::fprintf(stderr, "markup history differs from a whole conversion\nnow: %s\n", escaped(current).c_str());
        std::abort();
      }
    } else {
      history.settle();
    }
    previous = current;
    state = std::move(next);
  }
  return 0;
}
