#pragma once
// Where a conversion of a changed source may resume: the latest top-level
// block of the previous conversion that the change cannot reach. The block
// parser reads line by line, and a line decides the fate of earlier blocks
// only through the paragraph still open (a setext underline, a table's
// delimiter row, a definition) or the definition list just before a
// paragraph; so a block whose first line, line break included, is the same
// in both texts, and that follows no definition list, starts where the new
// text parses the same from scratch. A table takes its head line from the
// paragraph before once its delimiter row is read: it qualifies only after
// a blank line and with both lines the same.
//
//   auto point = xmarkdown::resume_point(old_text, old.resume, new_text);
//   // point->block: index into old.resume.blocks; point->from: its line start

#include <cstddef>
#include <optional>
#include <string_view>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"

namespace headless::components::rich_text::rich_text::xmarkdown {

struct ResumePoint {
  std::size_t block { 0 };  // index into the previous blocks, at least 1
  std::size_t from { 0 };   // the start of that block's first line
};

// None when the whole source must be converted.
std::optional<ResumePoint> resume_point(std::string_view previous_source, const markdown::ResumePoints& previous,
                                        std::string_view source);

// The length of the common start of `a` and `b`.
std::size_t common_prefix(std::string_view a, std::string_view b);

}  // namespace headless::components::rich_text::rich_text::xmarkdown
