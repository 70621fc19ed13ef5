#pragma once
// TypstWorld: what one formula's compile may read, and nothing more: the
// manager's library and fonts, and a single virtual file "main.typ" with
// the formula's source text. Any other file is not found; no date is known.
//
//   TypstWorld world(manager, source_text);
//   eval::EvalOutput out = eval::evaluate(world);

#include <string>

#include "xmath/eval/world.h"
#include "xmath/typst_manager.h"

namespace xmath {

class TypstWorld final : public eval::World {
 public:
  TypstWorld(const TypstManager& manager, std::string source);

  const eval::Library& library() const override { return *m_library; }
  const font::FontBook& book() const override { return *m_book; }
  eval::FileId main() const override { return m_main; }
  xstd::Result<std::string_view> source(const eval::FileId& id) const override;
  xstd::Result<std::span<const std::uint8_t>> file(const eval::FileId& id) const override;
  std::shared_ptr<const font::Font> font(std::size_t index) const override;
  std::optional<eval::Date> today(std::optional<std::int64_t> offset) const override;

 private:
  std::shared_ptr<const eval::Library> m_library;
  std::shared_ptr<const font::FontBook> m_book;
  std::shared_ptr<const font::FontSlots> m_fonts;
  eval::FileId m_main;
  std::string m_source;
};

}  // namespace xmath
