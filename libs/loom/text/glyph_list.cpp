#include "loom/text/glyph_list.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace loom::text {

namespace {
constexpr std::uint32_t kMaxCompact = std::numeric_limits<std::uint16_t>::max();

bool fits_compact(const std::vector<Glyph>& glyphs, std::uint32_t base, std::uint32_t last) {
  if (last - base > kMaxCompact) return false;
  const bool emoji = glyphs.front().is_emoji;
  return std::all_of(glyphs.begin(), glyphs.end(), [&](const Glyph& glyph) {
    return glyph.position.y.value == 0 && glyph.id.value <= kMaxCompact && glyph.is_emoji == emoji;
  });
}
}  // namespace

GlyphList::GlyphList(std::vector<Glyph>&& glyphs) {
  if (glyphs.empty()) return;
  m_buffer = std::make_shared<Buffer>();
  Buffer& b = *m_buffer;
  b.size = glyphs.size();
  const auto [low, high] = std::minmax_element(glyphs.begin(), glyphs.end(),
                                               [](const Glyph& a, const Glyph& b) { return a.utf8_ix < b.utf8_ix; });
  const std::uint32_t base = low->utf8_ix;
  if (!fits_compact(glyphs, base, high->utf8_ix)) {
    b.wide = std::move(glyphs);
    return;
  }
  m_base = base;
  b.emoji = glyphs.front().is_emoji;
  b.x.reserve(glyphs.size());
  b.ids.reserve(glyphs.size());
  bool sequential = true;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    b.x.push_back(glyphs[i].position.x.value);
    b.ids.push_back(static_cast<std::uint16_t>(glyphs[i].id.value));
    sequential = sequential && glyphs[i].utf8_ix - base == i;
  }
  if (sequential) return;
  b.offsets.reserve(glyphs.size());
  for (const Glyph& glyph : glyphs) b.offsets.push_back(static_cast<std::uint16_t>(glyph.utf8_ix - base));
}

std::size_t GlyphList::bytes_per_glyph() const {
  if (!m_buffer || m_buffer->x.empty()) return sizeof(Glyph);
  return m_buffer->offsets.empty() ? 6 : 8;
}

GlyphList::Buffer& GlyphList::own() {
  if (m_buffer.use_count() > 1) m_buffer = std::make_shared<Buffer>(*m_buffer);
  return *m_buffer;
}

namespace {
template <class T>
void keep_first(std::vector<T>& items, std::size_t n) {
  if (items.size() > n) items.resize(n);
}
template <class T>
std::vector<T> first_of(const std::vector<T>& items, std::size_t n) {
  return {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(n, items.size()))};
}
}  // namespace

void GlyphList::truncate(std::size_t n) {
  if (n >= size()) return;
  if (n == 0) {
    m_buffer.reset();
    return;
  }
  if (m_buffer.use_count() > 1) {
    const Buffer& shared = *m_buffer;
    m_buffer = std::make_shared<Buffer>(Buffer {first_of(shared.wide, n), first_of(shared.x, n),
                                                first_of(shared.ids, n), first_of(shared.offsets, n), n, shared.emoji});
    return;
  }
  Buffer& b = *m_buffer;
  b.size = n;
  keep_first(b.wide, n);
  keep_first(b.x, n);
  keep_first(b.ids, n);
  keep_first(b.offsets, n);
}

void GlyphList::shift_x(float dx) {
  if (empty() || dx == 0) return;
  Buffer& b = own();
  for (Glyph& glyph : b.wide) glyph.position.x = glyph.position.x + geometry::Pixels(dx);
  // The same float sum as a whole glyph's.
  for (float& x : b.x) x = (geometry::Pixels(x) + geometry::Pixels(dx)).value;
}

bool operator==(const GlyphList& a, const GlyphList& b) {
  if (a.m_buffer == b.m_buffer && a.m_base == b.m_base) return true;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace loom::text
