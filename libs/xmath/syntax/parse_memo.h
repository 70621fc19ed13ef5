#pragma once
// The engine's memo of its last full parse. Formula sources share their
// first two kilobytes (the page rule and the prelude), so a parse reuses the
// root items of the remembered one whose text, and everything the parser
// looked at for them, the new source has unchanged; only the rest is read.
// Thread-safe; remembered trees are immutable and shared.
//
//   ParseMemo memo;
//   SyntaxTree tree = memo.parse(source);  // same tree as parse(source)

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "xmath/syntax/ast.h"

namespace xmath::syntax {

class ParseMemo {
 public:
  SyntaxTree parse(std::string_view source);

 private:
  struct Remembered;
  std::mutex m_mutex;
  std::shared_ptr<const Remembered> m_last;
};

}  // namespace xmath::syntax
