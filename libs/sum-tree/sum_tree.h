#pragma once
// SumTree<T>: an immutable balanced tree of items that keeps, for every
// subtree, the sum of its items' summaries. Appending, slicing and splicing
// take logarithmic time, and so do searches by item index or by any
// monotone measure of the summaries (accumulated height, say). Versions
// share their untouched nodes, so a splice copies only the paths it cuts.
//
// T provides `Summary summary() const`; Summary is default-constructible as
// the zero and adds with `+=`.
//
//   struct Row { float height; Summary summary() const { return {height}; } };
//   sum_tree::SumTree<Row> rows = sum_tree::SumTree<Row>::from_items({...});
//   rows = rows.splice(2, 3, {Row{20}});                        // replace item 2
//   auto [ix, before] = rows.find_first([&](const Summary& s) { return s.height > 100; });
//
// Values are cheap to copy (one counted pointer). Not thread-safe for
// concurrent writers of one value; distinct values may share nodes across
// threads since nodes never change.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "xstd/panic.h"

namespace sum_tree {

template <class T>
class SumTree {
 public:
  using Summary = decltype(std::declval<const T&>().summary());

  SumTree() = default;

  static SumTree from_items(std::vector<T> items) {
    if (items.empty()) return {};
    // Leaves first, then one level of parents at a time.
    std::vector<NodePtr> level;
    for (std::size_t i = 0; i < items.size(); i += kMax) {
      std::size_t end = std::min(items.size(), i + kMax);
      level.push_back(make_leaf(std::vector<T>(std::make_move_iterator(items.begin() + i),
                                               std::make_move_iterator(items.begin() + end))));
    }
    while (level.size() > 1) {
      std::vector<NodePtr> parents;
      for (std::size_t i = 0; i < level.size(); i += kMax) {
        std::size_t end = std::min(level.size(), i + kMax);
        parents.push_back(make_internal(std::vector<NodePtr>(level.begin() + i, level.begin() + end)));
      }
      level = std::move(parents);
    }
    return SumTree(std::move(level.front()));
  }

  std::size_t size() const { return m_root ? m_root->count : 0; }
  bool empty() const { return size() == 0; }
  Summary summary() const { return m_root ? m_root->summary : Summary {}; }

  const T& at(std::size_t index) const {
    if (index >= size()) xstd::panic("sum tree index out of range");
    const Node* node = m_root.get();
    while (node->height > 0) {
      for (const NodePtr& child : node->children) {
        if (index < child->count) {
          node = child.get();
          break;
        }
        index -= child->count;
      }
    }
    return node->items[index];
  }

  // The sum of the summaries of the items before `index` (all items when
  // index is at or past the end).
  Summary summary_before(std::size_t index) const {
    Summary sum {};
    const Node* node = m_root.get();
    while (node && index > 0) {
      if (index >= node->count) {
        sum += node->summary;
        break;
      }
      if (node->height == 0) {
        for (std::size_t i = 0; i < index; ++i) sum += node->items[i].summary();
        break;
      }
      const Node* next = nullptr;
      for (const NodePtr& child : node->children) {
        if (index < child->count) {
          next = child.get();
          break;
        }
        sum += child->summary;
        index -= child->count;
      }
      node = next;
    }
    return sum;
  }

  // The first item whose running sum (all items before it plus itself)
  // satisfies `past`, which must be monotone along the items; gives its
  // index and the sum of the items before it. Past every item: {size(),
  // summary()}.
  template <class Past>
  std::pair<std::size_t, Summary> find_first(Past&& past) const {
    Summary before {};
    std::size_t index = 0;
    const Node* node = m_root.get();
    if (!node || !past(accumulate(before, node->summary))) return {size(), summary()};
    while (node->height > 0) {
      const Node* next = nullptr;
      for (const NodePtr& child : node->children) {
        if (past(accumulate(before, child->summary))) {
          next = child.get();
          break;
        }
        before += child->summary;
        index += child->count;
      }
      if (!next) return {index, before};  // a non-monotone predicate; stop at the node's end
      node = next;
    }
    for (const T& item : node->items) {
      if (past(accumulate(before, item.summary()))) return {index, before};
      before += item.summary();
      ++index;
    }
    return {index, before};
  }

  // Calls `visit(index, item)` for the items from `start` on, in order,
  // while it returns true.
  template <class Visit>
  void for_each_from(std::size_t start, Visit&& visit) const {
    if (m_root) walk_forward(*m_root, start, 0, visit);
  }

  // Calls `visit(index, item)` for the items before `end`, last first,
  // while it returns true.
  template <class Visit>
  void for_each_backward_before(std::size_t end, Visit&& visit) const {
    if (m_root) walk_backward(*m_root, std::min(end, size()), 0, visit);
  }

  // Calls `visit(index, item)`, in order, for the items whose own summary
  // satisfies `wanted`, skipping whole subtrees whose sum does not (so
  // `wanted` must hold for a sum when it holds for any of its parts), while
  // `visit` returns true.
  template <class Wanted, class Visit>
  void for_each_where(Wanted&& wanted, Visit&& visit) const {
    if (m_root) walk_where(*m_root, 0, wanted, visit);
  }

  // Items [begin, end), as a tree sharing this one's nodes. A range past
  // the end or reversed is a caller error.
  SumTree slice(std::size_t begin, std::size_t end) const {
    if (begin > end || end > size()) xstd::panic("sum tree range out of bounds");
    if (begin == end) return {};
    auto [rest, tail] = split(m_root, end);
    (void)tail;
    auto [head, middle] = split(rest, begin);
    (void)head;
    return SumTree(std::move(middle));
  }

  // This tree followed by `other`.
  SumTree concat(const SumTree& other) const { return SumTree(join(m_root, other.m_root)); }

  SumTree push_back(T item) const { return concat(from_items(one(std::move(item)))); }

  // Items [begin, end) replaced by `items`.
  SumTree splice(std::size_t begin, std::size_t end, std::vector<T> items) const {
    if (begin > end || end > size()) xstd::panic("sum tree range out of bounds");
    auto [rest, tail] = split(m_root, end);
    auto [head, removed] = split(rest, begin);
    (void)removed;
    return SumTree(join(join(head, from_items(std::move(items)).m_root), tail));
  }

  std::vector<T> items() const {
    std::vector<T> out;
    out.reserve(size());
    for_each_from(0, [&](std::size_t, const T& item) {
      out.push_back(item);
      return true;
    });
    return out;
  }

  // Levels above the items (0 for a single leaf); for tests of balance.
  int height() const { return m_root ? m_root->height : 0; }

 private:
  static constexpr std::size_t kMax = 16;

  struct Node;
  using NodePtr = std::shared_ptr<const Node>;
  struct Node {
    Summary summary {};
    std::size_t count { 0 };
    std::uint8_t height { 0 };  // 0 for a leaf
    std::vector<T> items;        // leaf
    std::vector<NodePtr> children;  // internal
  };

  explicit SumTree(NodePtr root) : m_root(std::move(root)) {}

  static std::vector<T> one(T item) {
    std::vector<T> v;
    v.push_back(std::move(item));
    return v;
  }

  static Summary accumulate(Summary sum, const Summary& more) {
    sum += more;
    return sum;
  }

  static NodePtr make_leaf(std::vector<T> items) {
    auto node = std::make_shared<Node>();
    for (const T& item : items) node->summary += item.summary();
    node->count = items.size();
    node->items = std::move(items);
    return node;
  }

  static NodePtr make_internal(std::vector<NodePtr> children) {
    auto node = std::make_shared<Node>();
    node->height = static_cast<std::uint8_t>(children.front()->height + 1);
    for (const NodePtr& child : children) {
      node->summary += child->summary;
      node->count += child->count;
    }
    node->children = std::move(children);
    return node;
  }

  // A node of a subrange of children; a single child stands for itself, so
  // no chain of one-child nodes ever forms.
  static NodePtr make_from(const Node& node, std::size_t begin, std::size_t end) {
    if (begin == end) return nullptr;
    if (node.height == 0) return make_leaf(std::vector<T>(node.items.begin() + begin, node.items.begin() + end));
    if (end - begin == 1) return node.children[begin];
    return make_internal(std::vector<NodePtr>(node.children.begin() + begin, node.children.begin() + end));
  }

  // Splits into the first `index` items and the rest.
  static std::pair<NodePtr, NodePtr> split(const NodePtr& node, std::size_t index) {
    if (!node || index == 0) return {nullptr, node};
    if (index >= node->count) return {node, nullptr};
    if (node->height == 0) return {make_from(*node, 0, index), make_from(*node, index, node->items.size())};
    std::size_t k = 0;
    while (index >= node->children[k]->count) index -= node->children[k++]->count;
    auto [left, right] = split(node->children[k], index);
    NodePtr head = join(make_from(*node, 0, k), left);
    NodePtr tail = join(right, make_from(*node, k + 1, node->children.size()));
    return {std::move(head), std::move(tail)};
  }

  // Joins two trees, each balanced, into one balanced tree.
  static NodePtr join(const NodePtr& a, const NodePtr& b) {
    if (!a) return b;
    if (!b) return a;
    std::vector<NodePtr> parts;
    if (a->height >= b->height) {
      parts = append_right(a, b);
    } else {
      parts = append_left(a, b);
    }
    if (parts.size() == 1) return parts.front();
    return make_internal(std::move(parts));
  }

  // Merges two nodes of equal height into one, or gives both (rebalanced
  // when one of them is small).
  static std::vector<NodePtr> merge_level(const NodePtr& a, const NodePtr& b) {
    if (a->height == 0) {
      if (a->items.size() + b->items.size() <= kMax) {
        std::vector<T> items = a->items;
        items.insert(items.end(), b->items.begin(), b->items.end());
        return {make_leaf(std::move(items))};
      }
      return {a, b};
    }
    if (a->children.size() + b->children.size() <= kMax) {
      std::vector<NodePtr> children = a->children;
      children.insert(children.end(), b->children.begin(), b->children.end());
      return {make_internal(std::move(children))};
    }
    return {a, b};
  }

  // a is at least as tall as b: b joins a's right spine at its own height.
  static std::vector<NodePtr> append_right(const NodePtr& a, const NodePtr& b) {
    if (a->height == b->height) return merge_level(a, b);
    std::vector<NodePtr> children = a->children;
    std::vector<NodePtr> last = append_right(children.back(), b);
    children.pop_back();
    children.insert(children.end(), last.begin(), last.end());
    return split_children(std::move(children));
  }

  // b is taller than a: a joins b's left spine at its own height.
  static std::vector<NodePtr> append_left(const NodePtr& a, const NodePtr& b) {
    if (a->height == b->height) return merge_level(a, b);
    std::vector<NodePtr> first = append_left(a, b->children.front());
    std::vector<NodePtr> children = std::move(first);
    children.insert(children.end(), b->children.begin() + 1, b->children.end());
    return split_children(std::move(children));
  }

  static std::vector<NodePtr> split_children(std::vector<NodePtr> children) {
    if (children.size() <= kMax) return {make_internal(std::move(children))};
    std::size_t half = children.size() / 2;
    std::vector<NodePtr> right(children.begin() + half, children.end());
    children.resize(half);
    return {make_internal(std::move(children)), make_internal(std::move(right))};
  }

  template <class Visit>
  static bool walk_forward(const Node& node, std::size_t start, std::size_t offset, Visit& visit) {
    if (node.height == 0) {
      for (std::size_t i = start; i < node.items.size(); ++i) {
        if (!visit(offset + i, node.items[i])) return false;
      }
      return true;
    }
    for (const NodePtr& child : node.children) {
      if (start < child->count) {
        if (!walk_forward(*child, start, offset, visit)) return false;
        start = 0;
      } else {
        start -= child->count;
      }
      offset += child->count;
    }
    return true;
  }

  template <class Visit>
  static bool walk_backward(const Node& node, std::size_t end, std::size_t offset, Visit& visit) {
    if (node.height == 0) {
      for (std::size_t i = end; i-- > 0;) {
        if (!visit(offset + i, node.items[i])) return false;
      }
      return true;
    }
    std::size_t child_offset = offset + node.count;
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
      const Node& child = **it;
      child_offset -= child.count;
      std::size_t local_start = child_offset - offset;
      if (local_start >= end) continue;
      if (!walk_backward(child, std::min(end - local_start, child.count), child_offset, visit)) return false;
    }
    return true;
  }

  template <class Wanted, class Visit>
  static bool walk_where(const Node& node, std::size_t offset, Wanted& wanted, Visit& visit) {
    if (!wanted(node.summary)) return true;
    if (node.height == 0) {
      for (std::size_t i = 0; i < node.items.size(); ++i) {
        if (wanted(node.items[i].summary()) && !visit(offset + i, node.items[i])) return false;
      }
      return true;
    }
    for (const NodePtr& child : node.children) {
      if (!walk_where(*child, offset, wanted, visit)) return false;
      offset += child->count;
    }
    return true;
  }

  NodePtr m_root;
};

}  // namespace sum_tree
