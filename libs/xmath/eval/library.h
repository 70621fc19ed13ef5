#pragma once
// The standard library of the formula markup: the global definitions (h,
// text, page, grid, pad, box, hide, rgb, read, image, the alignments and the
// "math" and "sym" modules) and the math module, whose members math mode
// sees directly (frac, sqrt, root, lr, mat, cases, accents, styles, ...).
// Built once and shared by every compile.
//
//   std::shared_ptr<const Library> library = Library::standard();
//   library->math().find("frac");

#include <memory>
#include <string_view>

#include "xmath/eval/value.h"
#include "xmath/syntax/parse_memo.h"

namespace xmath::eval {

class Library {
 public:
  static std::shared_ptr<const Library> standard();

  const Module& global() const { return m_global; }
  const Module& math() const { return m_math; }
  const Module& sym() const { return m_sym; }

  // The functions a set rule may target.
  bool is_text(const Func& func) const { return &func == m_text; }
  bool is_page(const Func& func) const { return &func == m_page; }

  // The parse of a source, memoised across compiles (see ParseMemo).
  syntax::SyntaxTree parse(std::string_view source) const { return m_parse_memo.parse(source); }

  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

 private:
  Library();
  mutable syntax::ParseMemo m_parse_memo;
  Module m_global;
  Module m_math;
  Module m_sym;
  const Func* m_text { nullptr };
  const Func* m_page { nullptr };
};

// The entries of each module, defined in the library's sources.
void add_math_definitions(std::vector<std::pair<std::string_view, Value>>& out);
void add_global_definitions(std::vector<std::pair<std::string_view, Value>>& out);

// A built-in function value.
Value native(std::string_view name, NativeFn fn);

}  // namespace xmath::eval
