#include "xmath/syntax/parse_memo.h"

#include <algorithm>

#include "xmath/syntax/parser.h"

namespace xmath::syntax {

struct ParseMemo::Remembered {
  std::string text;
  SyntaxTree tree;
};

SyntaxTree ParseMemo::parse(std::string_view source) {
  std::shared_ptr<const Remembered> last;
  {
    std::lock_guard lock(m_mutex);
    last = m_last;
  }
  if (last) {
    auto [diverge, unused] = std::mismatch(source.begin(), source.end(), last->text.begin(), last->text.end());
    (void)unused;
    auto common = static_cast<std::size_t>(diverge - source.begin());
    const auto& extents = last->tree.extents;
    std::size_t count = 0;
    while (count < extents.size() && extents[count].seen <= common) ++count;
    // NOTE: worth it only when most of the source is reused.
    if (count > 0 && std::size_t {extents[count - 1].end} * 2 >= source.size()) {
      SyntaxTree tree = parse_after(source, last->tree.root->children.first(count),
                                    std::span(extents).first(count), extents[count - 1].end);
      tree.base = last;
      return tree;
    }
  }
  auto fresh = std::make_shared<Remembered>();
  fresh->text = std::string(source);
  fresh->tree = syntax::parse(fresh->text);
  SyntaxTree tree;
  tree.root = fresh->tree.root;
  tree.errors = fresh->tree.errors;
  tree.extents = fresh->tree.extents;
  if (tree.errors.empty()) {
    std::lock_guard lock(m_mutex);
    m_last = fresh;
  }
  tree.base = std::move(fresh);
  return tree;
}

}  // namespace xmath::syntax
