#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"

#include <algorithm>

namespace headless::components::rich_text::rich_text::markdown {

RichTextMarkups MarkupHistory::update(const xstd::SharedString& source, const Adjust& adjust) {
  Converted next;
  UpdatedMarkup fresh;
  m_copied = false;
  m_unchanged = 0;
  const bool has_last = m_current.items != nullptr;
  bool from_spare = false;
  if (m_spare.items && m_spare.items.use_count() == 1) {
    // The markup before the last one, no longer shared: rebuilt in place.
    fresh = update_markup(m_spare.source.view(), std::move(*m_spare.items), std::move(m_spare.resume), source.view());
    next.items = std::move(m_spare.items);
    *next.items = std::move(fresh.items);
    from_spare = true;
  } else {
    static const std::vector<RichTextMarkup> kNone;
    fresh = update_markup(m_current.source.view(), m_current.items ? *m_current.items : kNone, m_current.resume,
                          source.view());
    m_copied = fresh.reused_items > 0;
    next.items = std::make_shared<std::vector<RichTextMarkup>>(std::move(fresh.items));
  }
  m_reused = fresh.reused_items;
  // Items taken over from the markup before the last agree with the last
  // one only as far as the last one agreed with it.
  if (!has_last)
    m_same_as_last = 0;
  else if (from_spare)
    m_same_as_last = std::min(m_reused, m_same_as_last);
  else
    m_same_as_last = m_reused;
  next.source = source;
  next.resume = std::move(fresh.resume);
  if (adjust) adjust(*next.items);
  m_spare = std::move(m_current);
  m_current = std::move(next);
  return m_current.items;
}

}  // namespace headless::components::rich_text::rich_text::markdown
