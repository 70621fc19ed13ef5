#include "headless/components/rich_text/rich_text/rich_text_source.h"

#include <algorithm>

#include "headless/components/rich_text/rich_text/xelement/carry_code_layouts.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_block_slot.h"
#include "xstd/same_length_utf8.h"
#include "xstd/string_utf.h"

namespace headless::components::rich_text::rich_text {

bool update_rich_text_source(RichTextSource& source, xstd::SharedString text) {
  // NOTE: a message may hold bytes that are no UTF-8 (a file's, a
  // server's), and text is laid out only when valid: such bytes show as
  // '?', every other byte where it was, so the source's ranges still hold.
  if (source.markups && source.given.view() == text.view()) return false;
  source.given = text;
  if (!xstd::string_utf::is_valid_utf8(text.view())) text = xstd::SharedString(xstd::same_length_valid_utf8(text.view()));
  if (source.markups && source.text.view() == text.view()) return false;
  if (!source.blocks) source.blocks = std::make_shared<xelement::BlockTable>();
  const RichTextMarkups before = source.markups;
  const bool blocks_had_before = before && source.blocks->markups == before;
  source.markups = source.history.update(text, [&](std::vector<RichTextMarkup>& fresh) {
    if (before)
      xelement::carry_code_layouts(*before, source.text.view(), fresh, text.view(), source.history.same_as_last_items());
  });
  // The items that stayed since the blocks' markup: those of this change
  // when the blocks hold the last markup, else no more than before.
  const std::size_t kept = before ? source.history.same_as_last_items() : 0;
  if (!source.blocks->markups) source.same_as_blocks = 0;
  else if (blocks_had_before) source.same_as_blocks = kept;
  else source.same_as_blocks = std::min(source.same_as_blocks, kept);
  source.text = std::move(text);
  source.changed = true;
  // A text that changes again is not at rest: its markup is still growing.
  source.rest_due = false;
  ++source.changes;
  return true;
}

void rich_text_source_laid_out(RichTextSource& source) {
  if (!std::exchange(source.changed, false)) source.history.settle();
}

}  // namespace headless::components::rich_text::rich_text
