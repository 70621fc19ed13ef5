#pragma once
// A growable byte string in fixed chunks, addressed by position: growing
// never copies what it holds (a std::vector briefly holds its old and new
// buffers), and it holds little-endian fixed-width fields and LEB128
// varints. The block records and the stacks over them live in these.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "xstd/panic.h"

namespace markdown::xhelper {

class Bytes {
 public:
  static constexpr std::size_t kChunkBits = 14;
  static constexpr std::size_t kChunk = std::size_t { 1 } << kChunkBits;
  static constexpr bool kLittle = std::endian::native == std::endian::little;

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  std::uint8_t& operator[](std::size_t i) { return m_chunks[i >> kChunkBits][i & (kChunk - 1)]; }
  std::uint8_t operator[](std::size_t i) const { return m_chunks[i >> kChunkBits][i & (kChunk - 1)]; }
  const std::uint8_t* at(std::size_t i) const { return m_chunks[i >> kChunkBits].get() + (i & (kChunk - 1)); }
  std::uint8_t* at(std::size_t i) { return m_chunks[i >> kChunkBits].get() + (i & (kChunk - 1)); }
  // How many bytes from `i` on lie in its chunk.
  static std::size_t room(std::size_t i) { return kChunk - (i & (kChunk - 1)); }

  void push(std::uint8_t b) {
    if (m_next == m_next_end) [[unlikely]] next_chunk();
    *m_next++ = b;
    ++m_size;
  }
  // Drops the bytes from `n` on (n <= size()); the chunks stay for reuse.
  void truncate(std::size_t n) {
    m_size = n;
    m_next = m_next_end = nullptr;
    if (n & (kChunk - 1)) {
      std::uint8_t* chunk = m_chunks[n >> kChunkBits].get();
      m_next = chunk + (n & (kChunk - 1));
      m_next_end = chunk + kChunk;
    }
  }
  void clear() { truncate(0); }

  void put_varint(std::uint64_t v) {
    if (m_next_end - m_next >= 10) [[likely]] {
      std::uint8_t* p = m_next;
      while (v >= 0x80) {
        *p++ = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
      }
      *p++ = static_cast<std::uint8_t>(v);
      m_size += static_cast<std::size_t>(p - m_next);
      m_next = p;
      return;
    }
    while (v >= 0x80) {
      push(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    push(static_cast<std::uint8_t>(v));
  }
  std::uint64_t varint(std::size_t& pos) const {
    const std::uint8_t* p = at(pos);
    if (kChunk - (pos & (kChunk - 1)) >= 10) [[likely]] {
      // The whole varint lies in this chunk.
      std::uint64_t v = p[0] & 0x7F;
      std::size_t n = 1;
      if (p[0] >= 0x80) {
        for (int shift = 7;; shift += 7) {
          std::uint8_t b = p[n++];
          v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
          if (b < 0x80) break;
        }
      }
      pos += n;
      return v;
    }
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

  // Fixed fields are at most eight bytes; where eight bytes from `pos` lie
  // in one chunk (bytes past the end are the chunk's zeroed spare room) they
  // are read and written as one word.
  void put_fixed(std::uint64_t v, int width) {
    if (kLittle && m_next_end - m_next >= 8) [[likely]] {
      store_word(m_next, v, width);
      m_next += width;
      m_size += static_cast<std::size_t>(width);
      return;
    }
    for (int i = 0; i < width; ++i, v >>= 8) push(static_cast<std::uint8_t>(v));
  }
  void set_fixed(std::size_t pos, std::uint64_t v, int width) {
    if (kLittle && kChunk - (pos & (kChunk - 1)) >= 8) [[likely]] {
      store_word(at(pos), v, width);
      return;
    }
    for (int i = 0; i < width; ++i, v >>= 8) (*this)[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
  }
  std::uint64_t fixed(std::size_t pos, int width) const {
    if (kLittle && kChunk - (pos & (kChunk - 1)) >= 8) [[likely]] {
      std::uint64_t word;
      std::memcpy(&word, at(pos), 8);
      return width == 8 ? word : word & ((std::uint64_t { 1 } << (8 * width)) - 1);
    }
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | (*this)[pos + static_cast<std::size_t>(i)];
    return v;
  }

 private:
  // Writes the low `width` bytes of `v` at `p`, little-endian, keeping the
  // bytes after them (eight bytes from `p` are addressable).
  static void store_word(std::uint8_t* p, std::uint64_t v, int width) {
    if (width < 8) {
      std::uint64_t old;
      std::memcpy(&old, p, 8);
      std::uint64_t mask = (std::uint64_t { 1 } << (8 * width)) - 1;
      v = (old & ~mask) | (v & mask);
    }
    std::memcpy(p, &v, 8);
  }

  // Makes room for the byte at m_size: the chunk it starts, new or kept.
  [[gnu::noinline]] void next_chunk() {
    std::size_t index = m_size >> kChunkBits;
    if (index == m_chunks.size()) m_chunks.push_back(std::make_unique<std::uint8_t[]>(kChunk));
    m_next = m_chunks[index].get();
    m_next_end = m_next + kChunk;
  }

  std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
  std::size_t m_size { 0 };
  // Where the next byte goes, and the end of its chunk; both null when the
  // next byte starts a chunk.
  std::uint8_t* m_next { nullptr };
  std::uint8_t* m_next_end { nullptr };
};

// A stack of record positions. The shallow entries are plain; deeper ones
// are kept as varint differences from the entry below, so that an entry
// costs a byte or two however deep the stack grows.
class PositionStack {
 public:
  static constexpr std::size_t kShallow = 32;

  std::size_t depth() const { return m_depth; }
  // The position on top, or 0 when empty.
  std::size_t top() const { return m_top; }

  void push(std::size_t pos) {
    if (m_depth < kShallow) m_shallow[m_depth] = pos;
    else m_bytes.put_varint(pos - m_top);
    m_top = pos;
    ++m_depth;
  }
  void pop() {
    if (m_depth == 0) xstd::panic("pop from an empty position stack");
    if (m_depth > kShallow) {
      std::size_t start = m_bytes.varint_start(m_bytes.size());
      std::size_t at = start;
      m_top -= m_bytes.varint(at);
      m_bytes.truncate(start);
    } else {
      m_top = m_depth >= 2 ? m_shallow[m_depth - 2] : 0;
    }
    --m_depth;
  }
  // The position one below the top (0 when the top is the only entry or
  // the stack is empty).
  std::size_t below_top() const {
    if (m_depth > kShallow) {
      std::size_t at = m_bytes.varint_start(m_bytes.size());
      return m_top - m_bytes.varint(at);
    }
    return m_depth >= 2 ? m_shallow[m_depth - 2] : 0;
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
    bool done() const { return m_index == m_stack.m_depth; }
    std::size_t next() {
      if (m_index < kShallow) m_pos = m_stack.m_shallow[m_index];
      else m_pos += m_stack.m_bytes.varint(m_at);
      ++m_index;
      return m_pos;
    }

   private:
    const PositionStack& m_stack;
    std::size_t m_index { 0 };
    std::size_t m_at { 0 };
    std::size_t m_pos { 0 };
  };

 private:
  std::size_t m_shallow[kShallow] {};
  Bytes m_bytes;
  std::size_t m_top { 0 };
  std::size_t m_depth { 0 };
};

}  // namespace markdown::xhelper
