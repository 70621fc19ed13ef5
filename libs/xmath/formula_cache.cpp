/*
 * Keys typeset formulas by their text and the raw bits of size and colour. get passes the memo the
 * key, an estimate of the key's bytes, a function that makes the value and one that weighs it.
 */
#include "xmath/formula_cache.h"

#include <bit>
#include <functional>

#include "xmath/document_cache.h"

namespace xmath {

std::size_t FormulaCache::KeyHash::operator()(const Key& key) const {
  std::size_t h = std::hash<std::string>()(key.latex);
  // The running hash feeds into each step, so the order of the values matters, not just which ones
  // occur.
  auto mix = [&h](std::uint32_t bits) { h ^= bits + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(key.size_bits);
  for (std::uint32_t bits : key.colour_bits) mix(bits);
  return h;
}

std::shared_ptr<const TypesetFormula> FormulaCache::get(std::string_view latex, float font_size,
                                                        const color::Hsla& colour,
                                                        xstd::UniqueFunction<TypesetFormula()> typeset) {
  // Comparing bits keeps equality exact: 0.0 and -0.0 are different keys, while a NaN still
  // matches itself.
  Key key {std::string(latex),
           std::bit_cast<std::uint32_t>(font_size),
           {std::bit_cast<std::uint32_t>(colour.h), std::bit_cast<std::uint32_t>(colour.s),
            std::bit_cast<std::uint32_t>(colour.l), std::bit_cast<std::uint32_t>(colour.a)}};
  // Measured before the key is moved away below, while its string still has its capacity.
  const std::size_t key_bytes = sizeof(Key) + 4 * sizeof(void*) + key.latex.capacity();
  return m_memo.get(
      std::move(key), key_bytes, [&] { return std::make_shared<const TypesetFormula>(typeset()); },
      [](const std::shared_ptr<const TypesetFormula>& value) {
        std::size_t bytes = sizeof(TypesetFormula) + value->error.capacity();
        // A formula that failed has no document and is weighed by its error text.
        if (value->document) bytes += document_bytes(*value->document);
        return bytes;
      });
}

MemoStats FormulaCache::stats() const { return m_memo.stats(); }

}  // namespace xmath
