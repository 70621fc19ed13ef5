#include "headless/components/rich_text/rich_text/xmarkdown/markup_history.h"

#include <algorithm>
#include <span>

#include "headless/components/rich_text/rich_text/xelement/same_markup.h"
#include "headless/components/rich_text/rich_text/xmarkdown/resume_point.h"

namespace headless::components::rich_text::rich_text::markdown {

// The bound alone only shrinks from one rebuild to the next, so it is
// carried on item by item as far as the new items show what the last ones
// showed.
std::size_t MarkupHistory::agreeing_on(const std::vector<RichTextMarkup>& items, std::string_view source,
                                       std::size_t known) const {
  const std::vector<RichTextMarkup>& last = *m_current.items;
  const std::size_t end = std::min(items.size(), last.size());
  if (known >= end) return end;
  const std::size_t prefix = xmarkdown::common_prefix(m_current.source.view(), source);
  std::size_t i = known;
  for (; i < end; ++i) {
    const std::span<const RichTextMarkup> a(&last[i], 1), b(&items[i], 1);
    if (!xelement::same_items(a, b) || !xelement::same_source(a, m_current.source.view(), source, prefix)) break;
  }
  return i;
}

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
    m_same_as_last = agreeing_on(*next.items, source.view(), std::min(m_reused, m_same_as_last));
  else
    m_same_as_last = m_reused;
  next.source = source;
  next.resume = std::move(fresh.resume);
  if (adjust) adjust(*next.items);
  m_spare = std::move(m_current);
  m_current = std::move(next);
  return m_current.items;
}

namespace {

// Below this much slack a buffer stays as it is.
template <class T>
bool much_larger(const std::vector<T>& v) {
  return v.capacity() - v.size() > std::max<std::size_t>(v.size() / 8, 1024);
}

}  // namespace

bool MarkupHistory::rest() {
  let_spare_go();
  if (much_larger(m_current.resume.blocks)) m_current.resume.blocks.shrink_to_fit();
  if (!m_current.items || !much_larger(*m_current.items)) return false;
  // The items are shared: a copy is made to fit, the others let the old
  // one go as they take the new.
  m_current.items = std::make_shared<std::vector<RichTextMarkup>>(*m_current.items);
  return true;
}

}  // namespace headless::components::rich_text::rich_text::markdown
