#pragma once
// CopyOnWriteList: a list whose copies share one buffer until one of them
// is changed. A run's glyphs are one: a paragraph laid out again from its
// last lines (a reply streaming into it) holds the glyphs of the lines above
// once, not once per layout.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace loom::text {

template <class T>
class CopyOnWriteList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = typename std::vector<T>::iterator;

  CopyOnWriteList() = default;
  CopyOnWriteList(std::initializer_list<T> items) : m_items(std::make_shared<std::vector<T>>(items)) {}
  explicit CopyOnWriteList(std::vector<T>&& items) : m_items(std::make_shared<std::vector<T>>(std::move(items))) {}

  std::size_t size() const { return m_items ? m_items->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return (*m_items)[i]; }
  const T& front() const { return m_items->front(); }
  const T& back() const { return m_items->back(); }
  const_iterator begin() const { return m_items ? m_items->cbegin() : const_iterator {}; }
  const_iterator end() const { return m_items ? m_items->cend() : const_iterator {}; }

  // Changes: each gives this list a buffer of its own first.
  T& operator[](std::size_t i) { return own()[i]; }
  iterator begin() { return own().begin(); }
  iterator end() { return own().end(); }
  void push_back(const T& item) { own().push_back(item); }
  void reserve(std::size_t n) { own().reserve(n); }
  void clear() { m_items.reset(); }
  // Keeps the first `n` items (copying only those when shared).
  void truncate(std::size_t n) {
    if (n >= size()) return;
    if (m_items.use_count() > 1) {
      m_items = std::make_shared<std::vector<T>>(m_items->begin(), m_items->begin() + static_cast<std::ptrdiff_t>(n));
    } else {
      m_items->resize(n);
    }
  }

  friend bool operator==(const CopyOnWriteList& a, const CopyOnWriteList& b) {
    return a.m_items == b.m_items || (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()));
  }

 private:
  std::vector<T>& own() {
    if (!m_items) {
      m_items = std::make_shared<std::vector<T>>();
    } else if (m_items.use_count() > 1) {
      m_items = std::make_shared<std::vector<T>>(*m_items);
    }
    return *m_items;
  }

  std::shared_ptr<std::vector<T>> m_items;
};

}  // namespace loom::text
