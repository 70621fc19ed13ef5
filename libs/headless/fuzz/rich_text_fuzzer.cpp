// Any string is valid markdown: converting it, and walking it as HTML, must
// neither fail nor name a text position past the source or inside a
// character, and a text item covers equal lengths in both index spaces.
// Walking the markup into blocks (the headless builders, inline elements
// and media included) gives blocks in document order, each text block as
// long as its rich text range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "headless/components/rich_text/rich_text/rich_text_markup/rich_text_markup_sliceable.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_layout.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/compute_html.h"
#include "xstd/string_utf.h"

namespace rt = headless::components::rich_text::rich_text;

namespace {
void check_boundary(std::string_view source, std::size_t at) {
  if (at > source.size()) std::abort();
  if (at < source.size() && (static_cast<unsigned char>(source[at]) & 0xC0) == 0x80) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  // Messages are UTF-8; other bytes still convert, but have no characters
  // whose boundaries could be checked.
  const bool valid = xstd::string_utf::is_valid_utf8(source);
  auto markups = std::make_shared<const std::vector<rt::RichTextMarkup>>(rt::markdown::markdown_to_markup(source));
  for (const auto& item : *markups) {
    const auto* text = std::get_if<rt::Text>(&item);
    if (!text) continue;
    const auto& range = text->rich_text_range;
    if (range.start.utf8_ix > range.end.utf8_ix) std::abort();
    if (range.end.utf8_ix - range.start.utf8_ix != range.end.rich_text_utf8_ix - range.start.rich_text_utf8_ix)
      std::abort();
    // Text items of the HTML walk carry no source position.
    if (range.end.utf8_ix == 0 || !valid) continue;
    check_boundary(source, range.start.utf8_ix);
    check_boundary(source, range.end.utf8_ix);
  }
  // The mappings land inside the source; the copies stay within it.
  rt::xelement::RichTextLayout layout(markups, {}, {});
  std::size_t rich_end = 0;
  if (const auto ranges = layout.text_text_rich_ranges(); !ranges.empty()) rich_end = ranges.back().end.rich_text_utf8_ix;
  const std::size_t step = rich_end / 16 + 1;
  for (std::size_t a = 0; a <= rich_end + 1; a += step) {
    for (bool clamp : {false, true}) {
      if (layout.utf8_ix_for_rich_text_utf8_ix(a, clamp) > size) std::abort();
      if (layout.rich_text_utf8_ix_for_utf8_ix(a, clamp) > rich_end) std::abort();
    }
    for (std::size_t b = a; b <= rich_end + 1; b += step) {
      const auto copied = rt::rich_text_markup::displayed_text(layout, source, a, b);
      if (copied.size() > 2 * size + 1) std::abort();
      (void)rt::xelement::source_utf8_range(layout, a, b, size);
    }
  }
  {
    auto built = rt::xelement::build_rich_text(*markups, source, {}, {});
    std::size_t last = 0, cached = 0;
    for (const auto& block : built.blocks) {
      const auto& range = block.rich_text_range;
      if (range.start.rich_text_utf8_ix < last || range.end.rich_text_utf8_ix < range.start.rich_text_utf8_ix)
        std::abort();
      last = range.end.rich_text_utf8_ix;
      // Text blocks stand in the cache in order; code blocks do not.
      if (cached < built.cache.size() && built.cache[cached].layout == block.span_layout) {
        if (built.cache[cached].text.view().size() != range.end.rich_text_utf8_ix - range.start.rich_text_utf8_ix)
          std::abort();
        ++cached;
      }
    }
    if (cached != built.cache.size()) std::abort();
  }
  std::vector<rt::RichTextMarkup> html;
  std::size_t r = 0;
  rt::xmarkdown::xhtml::compute_html(html, 0, size, r, source);
  return 0;
}
