#pragma once
// compute_html: one HTML event of a markdown source (a line of an HTML
// block, or inline HTML) parsed as a whole HTML5 document and walked for
// the few elements the rich text shows: images, videos, embeds, audio and
// divs styled by utility classes. Their items carry the event's positions.
//
//   compute_html(items, s, e, r, "<img src=\"a.png\" width=\"160\">");

#include <cstddef>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"

namespace headless::components::rich_text::rich_text::xmarkdown::xhtml {

// Appends the items of `html` to `out`; `r` is the running rich text
// counter, advanced by one for each text node that is a single line feed.
void compute_html(std::vector<RichTextMarkup>& out, std::size_t s, std::size_t e, std::size_t& r,
                  std::string_view html);

}  // namespace headless::components::rich_text::rich_text::xmarkdown::xhtml

namespace headless::components::rich_text::rich_text::markdown::xhtml {
using ::headless::components::rich_text::rich_text::xmarkdown::xhtml::compute_html;
}
