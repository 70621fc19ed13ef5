#pragma once
// GlyphList: the glyphs of one run, in drawing order. Copies share one
// buffer until one of them is changed: a paragraph laid out again from its
// last lines (a reply streaming into it) holds the glyphs of the lines above
// once, not once per layout.
//
// A long paragraph holds a glyph for each character, so most runs are not
// kept as whole 16-byte glyphs. When every glyph sits on the baseline, its
// id fits sixteen bits, its cluster lies within 64 KiB of the run's lowest
// and all are painted alike (in colour or not), a glyph is kept compact: its
// x and id, and its cluster's offset unless each glyph is one byte on from
// the last (plain ASCII), six or eight bytes. A long run of such glyphs is
// coded where that is smaller still: text repeats a few letters, so each
// glyph is one byte naming its step from the glyph before (id, x moved,
// cluster moved) in the run's table of at most 256 steps, and every 16th
// glyph keeps its x and cluster whole (so a run's clusters may span more
// than 64 KiB). A step moves x by the exact difference of the two floats,
// so the sum from the last whole x gives the float back bit for bit.
// Whatever the form, a glyph reads back as it was given.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <variant>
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
  Glyph operator[](std::size_t i) const;
  Glyph front() const { return (*this)[0]; }
  Glyph back() const { return (*this)[size() - 1]; }
  Iterator begin() const;
  Iterator end() const;

  // Changes: the first two give this list a buffer of its own first
  // (truncate copies only what it keeps of a shared one).
  void truncate(std::size_t n);
  void shift_x(float dx);
  void shift_utf8_ix(std::uint32_t by) { m_base += by; }

  // The bytes the glyphs take in their buffer: 16 a glyph when whole, 6
  // or 8 when compact, about 1.5 when coded (and the steps' table).
  std::size_t bytes() const;

  friend bool operator==(const GlyphList& a, const GlyphList& b);

 private:
  // Every form keeps clusters from the list's base.
  struct Whole {
    std::vector<Glyph> glyphs;
    Whole prefix(std::size_t n) const;
    void keep(std::size_t n);
  };
  struct Compact {
    std::vector<float> x;
    std::vector<std::uint16_t> ids;
    std::vector<std::uint16_t> offsets;  // none when each is its glyph's index
    Compact prefix(std::size_t n) const;
    void keep(std::size_t n);
  };
  struct Coded {
    static constexpr std::size_t kEvery = 16;  // glyphs a whole x and cluster
    struct Step {
      double dx;
      std::uint16_t id;
      std::int16_t d_offset;
    };
    std::vector<Step> steps;
    std::vector<std::uint8_t> codes;       // a glyph's step
    std::vector<float> x;                  // every kEvery-th glyph's
    std::vector<std::uint32_t> offsets;    // every kEvery-th glyph's
    Coded prefix(std::size_t n) const;
    void keep(std::size_t n);
  };
  struct Buffer {
    std::variant<Whole, Compact, Coded> form;
    std::size_t size { 0 };
    bool emoji { false };  // every compact or coded glyph's
  };
  static Buffer encode(std::vector<Glyph>&& glyphs);
  static std::optional<Coded> code(const std::vector<Glyph>& glyphs);
  static Glyph at(const Buffer& b, std::size_t i);
  static std::size_t bytes_of(const Buffer& b);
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
