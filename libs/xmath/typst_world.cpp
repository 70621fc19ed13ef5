#include "xmath/typst_world.h"

#include "xmath/font/builtin_fonts.h"

namespace xmath {

TypstWorld::TypstWorld(const TypstManager& manager, std::string source)
    : m_library(manager.library), m_book(manager.book), m_fonts(manager.fonts), m_main {"/main.typ"},
      m_source(std::move(source)) {}

xstd::Result<std::string_view> TypstWorld::source(const eval::FileId& id) const {
  if (id != m_main) return eval::file_not_found(id);
  return std::string_view(m_source);
}

xstd::Result<std::span<const std::uint8_t>> TypstWorld::file(const eval::FileId& id) const {
  if (id != m_main) return eval::file_not_found(id);
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(m_source.data()), m_source.size());
}

std::shared_ptr<const font::Font> TypstWorld::font(std::size_t index) const {
  return m_fonts ? m_fonts->font(index) : nullptr;
}

std::optional<eval::Date> TypstWorld::today(std::optional<std::int64_t>) const { return std::nullopt; }

}  // namespace xmath
