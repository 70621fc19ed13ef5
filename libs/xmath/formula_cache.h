#pragma once
// The math element's memo of typeset formulas: for each formula laid out
// lately at a font size and colour, the document (or the error text) and
// its first page's extent, so that a formula laid out at every frame is
// converted, given its source text and measured once. Bounded by a count of
// formulas and by the bytes they take; the least recently used goes first.
// Thread-safe; entries are immutable and shared.
//
//   auto typeset = cache.get(latex, 16, colour, [&] { return typeset_formula(...); });

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "color/color.h"
#include "xmath/lru_map.h"
#include "xstd/unique_function.h"

namespace xmath::frame {
struct PagedDocument;
}

namespace xmath {

struct TypesetFormula {
  std::shared_ptr<const frame::PagedDocument> document;
  // Empty when the document is there.
  std::string error;
  // The first page's extent: its top-left corner from the page's origin
  // (never positive) and its size.
  float offset_x { 0 };
  float offset_y { 0 };
  float width { 0 };
  float height { 0 };
};

class FormulaCache {
 public:
  static constexpr std::size_t kDefaultEntries = 2048;
  static constexpr std::size_t kDefaultBytes = 32 << 20;

  explicit FormulaCache(std::size_t max_entries = kDefaultEntries, std::size_t max_bytes = kDefaultBytes)
      : m_memo(max_entries, max_bytes) {}
  FormulaCache(const FormulaCache&) = delete;
  FormulaCache& operator=(const FormulaCache&) = delete;

  // The formula typeset at `font_size` in `colour`, made by `typeset` on a
  // miss. Sizes and colours count by their exact bits.
  std::shared_ptr<const TypesetFormula> get(std::string_view latex, float font_size, const color::Hsla& colour,
                                            xstd::UniqueFunction<TypesetFormula()> typeset);
  MemoStats stats() const;

 private:
  struct Key {
    std::string latex;
    std::uint32_t size_bits { 0 };
    std::uint32_t colour_bits[4] {};
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  LockedMemo<Key, std::shared_ptr<const TypesetFormula>, KeyHash> m_memo;
};

}  // namespace xmath
