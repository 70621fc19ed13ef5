#pragma once
// A growable byte string in fixed chunks, addressed by position: growing
// never copies what it holds (a std::vector briefly holds its old and new
// buffers), and it holds little-endian fixed-width fields and LEB128
// varints. The block records and the stacks over them live in these.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace markdown::xhelper {

class Bytes {
 public:
  static constexpr std::size_t kChunkBits = 14;
  static constexpr std::size_t kChunk = std::size_t { 1 } << kChunkBits;

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  std::uint8_t& operator[](std::size_t i) { return m_chunks[i >> kChunkBits][i & (kChunk - 1)]; }
  std::uint8_t operator[](std::size_t i) const { return m_chunks[i >> kChunkBits][i & (kChunk - 1)]; }

  void push(std::uint8_t b) {
    if (m_size == m_chunks.size() * kChunk) [[unlikely]] m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kChunk));
    (*this)[m_size++] = b;
  }
  // Drops the bytes from `n` on; the chunks stay for reuse.
  void truncate(std::size_t n) { m_size = n; }
  void clear() { m_size = 0; }

  void put_varint(std::uint64_t v) {
    while (v >= 0x80) {
      push(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    push(static_cast<std::uint8_t>(v));
  }
  std::uint64_t varint(std::size_t& pos) const {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      std::uint8_t b = (*this)[pos++];
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (b < 0x80) return v;
    }
  }
  // The start of the varint that ends at `end` (the byte before it is the
  // last byte of the varint before, or there is none).
  std::size_t varint_start(std::size_t end) const {
    std::size_t i = end - 1;
    while (i > 0 && (*this)[i - 1] >= 0x80) --i;
    return i;
  }

  void put_fixed(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i, v >>= 8) push(static_cast<std::uint8_t>(v));
  }
  void set_fixed(std::size_t pos, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i, v >>= 8) (*this)[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
  }
  std::uint64_t fixed(std::size_t pos, int width) const {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | (*this)[pos + static_cast<std::size_t>(i)];
    return v;
  }

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
  std::size_t m_size { 0 };
};

// A stack of record positions kept as varint differences from the entry
// below (the bottom one from position 0): an entry costs a byte or two
// however deep the stack grows.
class PositionStack {
 public:
  std::size_t depth() const { return m_depth; }
  // The position on top, or 0 when empty.
  std::size_t top() const { return m_top; }

  void push(std::size_t pos) {
    m_bytes.put_varint(pos - m_top);
    m_top = pos;
    ++m_depth;
  }
  void pop() {
    std::size_t start = m_bytes.varint_start(m_bytes.size());
    std::size_t at = start;
    m_top -= m_bytes.varint(at);
    m_bytes.truncate(start);
    --m_depth;
  }
  // The position one below the top (0 when the top is the only entry).
  std::size_t below_top() const {
    std::size_t at = m_bytes.varint_start(m_bytes.size());
    return m_top - m_bytes.varint(at);
  }
  void clear() {
    m_bytes.clear();
    m_top = 0;
    m_depth = 0;
  }

  // Walks the entries from the bottom up.
  class Walker {
   public:
    explicit Walker(const PositionStack& stack) : m_stack(stack) {}
    bool done() const { return m_at == m_stack.m_bytes.size(); }
    std::size_t next() { return m_pos += m_stack.m_bytes.varint(m_at); }

   private:
    const PositionStack& m_stack;
    std::size_t m_at { 0 };
    std::size_t m_pos { 0 };
  };

 private:
  Bytes m_bytes;
  std::size_t m_top { 0 };
  std::size_t m_depth { 0 };
};

}  // namespace markdown::xhelper
