#pragma once
// The font book: the metadata of every face a compile may use, in slot
// order, and the choice of a face by family and variant or by the
// character it must cover. Index i of the book is slot i of the fonts.
//
//   auto index = book.select("Latin Modern Math", FontVariant {});

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "xmath/font/font.h"

namespace xmath::font {

class FontBook {
 public:
  void push(FontInfo info) { m_infos.push_back(std::move(info)); }
  std::span<const FontInfo> infos() const { return m_infos; }
  std::size_t size() const { return m_infos.size(); }

  // The face of `family` (any case) nearest to `variant`: the same style
  // first, then the nearest weight, then the nearest stretch; the first in
  // book order among equals.
  std::optional<std::size_t> select(std::string_view family, FontVariant variant) const;
  // Every face of `family`, in book order.
  std::vector<std::size_t> select_family(std::string_view family) const;
  // The face nearest to `variant` among those that cover `c`.
  std::optional<std::size_t> select_fallback(char32_t c, FontVariant variant) const;

 private:
  std::vector<FontInfo> m_infos;
};

}  // namespace xmath::font
