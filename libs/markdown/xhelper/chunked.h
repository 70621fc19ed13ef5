#pragma once
// A vector-like store in fixed chunks: growing never copies what it holds
// and never has more than one partly used chunk, so its peak use stays at
// the size of its contents (a std::vector briefly holds its old and new
// buffers, three times its contents). Elements keep their addresses. A chunk
// is raw storage: its pages are touched only as elements arrive.

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace markdown::xhelper {

template <typename T, std::size_t kChunkBits = 12>
class Chunked {
  static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t kChunk = std::size_t { 1 } << kChunkBits;

  // Random access, enough for std::sort.
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    iterator() = default;
    iterator(Chunked* owner, difference_type i) : m_owner(owner), m_i(i) {}
    T& operator*() const { return (*m_owner)[static_cast<std::size_t>(m_i)]; }
    T* operator->() const { return &**this; }
    T& operator[](difference_type d) const { return *(*this + d); }
    iterator& operator++() { return ++m_i, *this; }
    iterator& operator--() { return --m_i, *this; }
    iterator operator++(int) { iterator old = *this; ++m_i; return old; }
    iterator operator--(int) { iterator old = *this; --m_i; return old; }
    iterator& operator+=(difference_type d) { return m_i += d, *this; }
    iterator& operator-=(difference_type d) { return m_i -= d, *this; }
    friend iterator operator+(iterator it, difference_type d) { return it += d; }
    friend iterator operator+(difference_type d, iterator it) { return it += d; }
    friend iterator operator-(iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const iterator& a, const iterator& b) { return a.m_i - b.m_i; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.m_i == b.m_i; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.m_i <=> b.m_i; }

   private:
    Chunked* m_owner { nullptr };
    difference_type m_i { 0 };
  };

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, static_cast<std::ptrdiff_t>(m_size)); }

  // The elements as one array when they fit in the first chunk, else null.
  T* flat() { return m_size <= kChunk ? m_first : nullptr; }

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  // The first chunk is reached without the chunk table: most contents fit.
  T& operator[](std::size_t i) { return i < kChunk ? m_first[i] : m_chunks[i >> kChunkBits].get()[i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const {
    return i < kChunk ? m_first[i] : m_chunks[i >> kChunkBits].get()[i & (kChunk - 1)];
  }
  T& back() { return (*this)[m_size - 1]; }
  const T& back() const { return (*this)[m_size - 1]; }

  T& emplace_back() {
    if (m_next == m_next_end) [[unlikely]] next_chunk();
    ++m_size;
    return *::new (static_cast<void*>(m_next++)) T {};
  }
  void push_back(const T& value) { emplace_back() = value; }
  void pop_back() {
    if (m_next != nullptr && m_next != m_next_end - kChunk) {
      --m_size;
      --m_next;
    } else {
      truncate(m_size - 1);  // the last element is in the chunk before
    }
  }
  // Drops the elements from `n` on (n <= size()); the chunks stay for reuse.
  void truncate(std::size_t n) {
    m_size = n;
    m_next = m_next_end = nullptr;
    if (n & (kChunk - 1)) {
      // Inside a chunk: appending goes on there.
      T* chunk = m_chunks[n >> kChunkBits].get();
      m_next = chunk + (n & (kChunk - 1));
      m_next_end = chunk + kChunk;
    }
  }
  void clear() { truncate(0); }

 private:
  struct Release {
    void operator()(T* chunk) const { ::operator delete(chunk, std::align_val_t { alignof(T) }); }
  };
  // Makes room for the element at m_size: the chunk it starts, new or kept.
  [[gnu::noinline]] void next_chunk() {
    std::size_t index = m_size >> kChunkBits;
    if (index == m_chunks.size()) {
      m_chunks.emplace_back(static_cast<T*>(::operator new(kChunk * sizeof(T), std::align_val_t { alignof(T) })));
      m_first = m_chunks[0].get();
    }
    m_next = m_chunks[index].get();
    m_next_end = m_next + kChunk;
  }

  std::vector<std::unique_ptr<T, Release>> m_chunks;
  T* m_first { nullptr };
  std::size_t m_size { 0 };
  // Where the next element goes, and the end of its chunk; both null when
  // the next element starts a chunk.
  T* m_next { nullptr };
  T* m_next_end { nullptr };
};

}  // namespace markdown::xhelper
