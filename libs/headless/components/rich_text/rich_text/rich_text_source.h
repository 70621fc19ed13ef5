#pragma once
// RichTextSource: a rich text's source with what is made of it: the text
// as shown, its markup and the top-level blocks laid out from it. The
// rich text keeps one per element, or reads the one its renderer's holder
// writes (a chat message's, written once per change of the message). A
// new text is converted only from where it changed (MarkupHistory), and
// the blocks learn how many leading items stayed, so a streamed reply
// costs its new end however often it is written between two frames.
//
//   RichTextSource source;
//   update_rich_text_source(source, reply_text);   // each change
//   ... update_blocks(*source.blocks, source.markups, source.text, look, source.same_as_blocks) ...

#include <cstddef>
#include <cstdint>
#include <memory>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"
#include "xstd/shared_string.h"

namespace headless::components::rich_text::rich_text {

namespace xelement {
struct BlockTable;
}

struct RichTextSource {
  // The text as its owner gave it, and as it is shown (bytes that are no
  // UTF-8 shown as '?').
  xstd::SharedString given;
  xstd::SharedString text;
  RichTextMarkups markups;
  markdown::MarkupHistory history;
  std::shared_ptr<xelement::BlockTable> blocks;
  // Leading items of `markups` equal to those the blocks were last laid
  // out from.
  std::size_t same_as_blocks { 0 };
  // Written since the last frame that laid the blocks out.
  bool changed { false };
  // Counts the changes, for the watch that lets the history's spare buffer
  // go once the text rests; whether that watch runs.
  std::uint64_t changes { 0 };
  bool resting_watched { false };
  // The text rested: the next frame that lays it out makes its buffers fit.
  bool rest_due { false };
};

// Takes `text` as the source's new text; false when it is the one it has.
bool update_rich_text_source(RichTextSource& source, xstd::SharedString text);

// A frame lays the blocks out from the source: a source left unchanged
// for a good many frames lets go of its spare conversion buffer.
void rich_text_source_laid_out(RichTextSource& source);

}  // namespace headless::components::rich_text::rich_text
