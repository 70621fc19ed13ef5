#pragma once
// GlyphList: the glyphs of one run, in drawing order. Copies share one
// buffer until one of them is changed: a paragraph laid out again from its
// last lines (a reply streaming into it) holds the glyphs of the lines above
// once, not once per layout.
//
// A long paragraph holds a glyph for each character, so most runs are kept
// in six or eight bytes a glyph instead of sixteen: when every glyph sits on
// the baseline, its id fits sixteen bits, its cluster lies within 64 KiB of
// the run's lowest and all are painted alike (in colour or not), a glyph
// keeps its x and id, and its cluster's offset unless each glyph is one
// byte on from the last (plain ASCII). Other runs keep their glyphs whole.
// Either way a glyph reads back as it was given.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "loom/geometry/geometry.h"
#include "loom/text/font.h"

namespace loom::text {

struct Glyph {
  GlyphId id {};
  geometry::Point<geometry::Pixels> position {};
  // The first character of the glyph's cluster, and whether the glyph is
  // painted in colour (a paragraph is far shorter than 2 GiB).
  std::uint32_t utf8_ix : 31 { 0 };
  bool is_emoji : 1 { false };
  friend bool operator==(const Glyph&, const Glyph&) = default;
};
static_assert(sizeof(Glyph) == 16);

class GlyphList {
 public:
  class Iterator;
  using value_type = Glyph;
  using const_iterator = Iterator;

  GlyphList() = default;
  GlyphList(std::initializer_list<Glyph> glyphs) : GlyphList(std::vector<Glyph>(glyphs)) {}
  explicit GlyphList(std::vector<Glyph>&& glyphs);

  std::size_t size() const { return m_buffer ? m_buffer->size : 0; }
  bool empty() const { return size() == 0; }
  Glyph operator[](std::size_t i) const {
    const Buffer& b = *m_buffer;
    if (b.x.empty()) {
      Glyph glyph = b.wide[i];
      glyph.utf8_ix = glyph.utf8_ix + m_base;
      return glyph;
    }
    Glyph glyph {.id = {b.ids[i]}, .position = {geometry::Pixels(b.x[i]), geometry::Pixels(0)}};
    glyph.utf8_ix = m_base + static_cast<std::uint32_t>(b.offsets.empty() ? i : b.offsets[i]);
    glyph.is_emoji = b.emoji;
    return glyph;
  }
  Glyph front() const { return (*this)[0]; }
  Glyph back() const { return (*this)[size() - 1]; }
  Iterator begin() const;
  Iterator end() const;

  // Changes: the first two give this list a buffer of its own first
  // (truncate copies only what it keeps of a shared one).
  void truncate(std::size_t n);
  void shift_x(float dx);
  void shift_utf8_ix(std::uint32_t by) { m_base += by; }

  // The bytes a glyph takes here: 6 or 8 when compact, 16 when whole.
  std::size_t bytes_per_glyph() const;

  friend bool operator==(const GlyphList& a, const GlyphList& b);

 private:
  // The glyphs whole, or compact: x, id and offset from the list's base
  // (none when each glyph's offset is its index).
  struct Buffer {
    std::vector<Glyph> wide;
    std::vector<float> x;
    std::vector<std::uint16_t> ids;
    std::vector<std::uint16_t> offsets;
    std::size_t size { 0 };
    bool emoji { false };  // every compact glyph's
  };
  Buffer& own();

  std::shared_ptr<Buffer> m_buffer;
  std::uint32_t m_base { 0 };  // added to every glyph's utf8_ix
};

// Reads glyphs by value: a compact list has no Glyph to refer to.
class GlyphList::Iterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Glyph;
  using difference_type = std::ptrdiff_t;
  using reference = Glyph;
  using pointer = void;

  Iterator() = default;
  Iterator(const GlyphList* list, std::size_t ix) : m_list(list), m_ix(ix) {}

  Glyph operator*() const { return (*m_list)[m_ix]; }
  Glyph operator[](difference_type n) const { return (*m_list)[static_cast<std::size_t>(difference_type(m_ix) + n)]; }
  Iterator& operator++() {
    ++m_ix;
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++m_ix;
    return before;
  }
  Iterator& operator--() {
    --m_ix;
    return *this;
  }
  Iterator operator--(int) {
    Iterator before = *this;
    --m_ix;
    return before;
  }
  Iterator& operator+=(difference_type n) {
    m_ix = static_cast<std::size_t>(difference_type(m_ix) + n);
    return *this;
  }
  Iterator& operator-=(difference_type n) { return *this += -n; }
  friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
  friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
  friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const Iterator& a, const Iterator& b) {
    return difference_type(a.m_ix) - difference_type(b.m_ix);
  }
  friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_ix == b.m_ix; }
  friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_ix <=> b.m_ix; }

 private:
  const GlyphList* m_list { nullptr };
  std::size_t m_ix { 0 };
};

inline GlyphList::Iterator GlyphList::begin() const { return {this, 0}; }
inline GlyphList::Iterator GlyphList::end() const { return {this, size()}; }

}  // namespace loom::text
