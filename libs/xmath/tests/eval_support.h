#pragma once
// Test support: formulas evaluated in a world of the standard library and
// one source file, without fonts, and their trees in debug form.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "xmath/eval/eval.h"
#include "xmath/eval/world.h"
#include "xstd/result.h"

namespace xmath::testing {

class MemoryWorld final : public eval::World {
 public:
  explicit MemoryWorld(std::string source);
  const eval::Library& library() const override;
  const font::FontBook& book() const override;
  eval::FileId main() const override { return {"/main.typ"}; }
  xstd::Result<std::string_view> source(const eval::FileId& id) const override;
  xstd::Result<std::span<const std::uint8_t>> file(const eval::FileId& id) const override;
  std::shared_ptr<const font::Font> font(std::size_t) const override { return nullptr; }
  std::optional<eval::Date> today(std::optional<std::int64_t>) const override { return std::nullopt; }

 private:
  std::string m_source;
};

// The output of evaluating `source` as main.typ.
eval::EvalOutput evaluate_source(std::string source);

// The debug form of the equation that `$math$` after the prelude yields, or
// the error messages joined by line feeds.
std::string math_tree(std::string_view math);

// The same for a LaTeX formula, converted first.
std::string latex_tree(std::string_view latex);

// Converted markup, or "error: " and the message.
std::string converted(std::string_view latex);

}  // namespace xmath::testing
