#pragma once
// The markup of one rich text's source as the source changes from frame to
// frame. Its markup is shared (layout, renderer, last frame's handlers), so
// a new one cannot grow in place; but a streamed reply changes only at its
// end, and by the next change the markup of the change before is no longer
// shared: the new markup is built in that one's buffer, converting only what
// changed since (update_markup), so no token copies the whole markup.
//
//   markdown::MarkupHistory history;
//   RichTextMarkups now = history.update(text);   // each frame the text changed
//   history.settle();                             // each frame it did not

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "xstd/shared_string.h"

namespace headless::components::rich_text::rich_text::markdown {

class MarkupHistory {
 public:
  // Changes the new items before they are shared (the code blocks' cells
  // carried over from the last markup).
  using Adjust = std::function<void(std::vector<RichTextMarkup>& fresh)>;

  // The markup of `source`, exactly as markdown_to_markup gives it.
  RichTextMarkups update(const xstd::SharedString& source, const Adjust& adjust = {});

  // A frame in which the source did not change. After a good many of them
  // the buffer kept for the next change is let go, so that a finished reply
  // holds one markup; a streamed reply's few frames between tokens keep it.
  void settle() {
    if (m_spare.items && ++m_unchanged >= kSettledFrames) m_spare = {};
  }
  // The same once the source has rested a while, frames or not (a window
  // that shows a finished reply may draw none).
  bool has_spare() const { return m_spare.items != nullptr; }
  void let_spare_go() { m_spare = {}; }
  // The same, and the markup's buffers made to fit where growth left them
  // far larger (a finished long reply keeps its markup as long as it is
  // shown): the markup is then a copy at another address, with the same
  // items. True when it moved.
  bool rest();
  RichTextMarkups current() const { return m_current.items; }

  // Items of the last update taken over from an earlier markup rather than
  // converted, and whether it had to copy them.
  std::size_t reused_items() const { return m_reused; }
  // Leading items of the last update's markup known to equal those of the
  // markup before it (taken over from it, or from the one before that as
  // far as the two agreed); 0 for the first. Known before the adjustment
  // runs, so that it can start there.
  std::size_t same_as_last_items() const { return m_same_as_last; }
  bool copied() const { return m_copied; }

 private:
  struct Converted {
    std::shared_ptr<std::vector<RichTextMarkup>> items;
    xstd::SharedString source;
    ResumePoints resume;
  };

  static constexpr int kSettledFrames = 120;

  // Leading items of `items` (of `source`) equal to the last markup's,
  // `known` of them already known to be.
  std::size_t agreeing_on(const std::vector<RichTextMarkup>& items, std::string_view source, std::size_t known) const;

  Converted m_current;
  Converted m_spare;
  int m_unchanged { 0 };
  std::size_t m_reused { 0 };
  std::size_t m_same_as_last { 0 };
  bool m_copied { false };
};

}  // namespace headless::components::rich_text::rich_text::markdown
