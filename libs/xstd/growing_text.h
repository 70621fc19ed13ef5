#pragma once
// GrowingText: a text that grows at its end, such as a streamed reply, in
// amortised time of the bytes appended. It writes into one allocation with
// room to spare (half as much again when it runs full) and hands out
// SharedString handles on the bytes written so far. A handle never changes:
// bytes are only ever written past the end of every handle made before, so
// handles may be read on any thread while the text grows on another.
//
//   xstd::GrowingText growth;
//   SharedString text = growth.append(SharedString(), "Hel");
//   text = growth.append(text, "lo");             // written in place
//   SharedString kept = text;                     // a snapshot: one reference more
//   text = growth.append(SharedString("x"), "y"); // a text it did not make: copied once
//
// Only the builder writes, from one thread at a time. A copy of a builder
// starts afresh, so two builders never write into one allocation. Its
// handles are not followed by a NUL.

#include <cstddef>
#include <optional>
#include <string_view>

#include "xstd/shared_string.h"

namespace xstd {

class GrowingText {
 public:
  GrowingText() = default;
  GrowingText(const GrowingText&) noexcept {}
  GrowingText& operator=(const GrowingText& other) noexcept {
    if (this != &other) reset();
    return *this;
  }
  GrowingText(GrowingText&& other) noexcept;
  GrowingText& operator=(GrowingText&& other) noexcept;
  ~GrowingText() = default;

  // `text` followed by `piece`. When `text` is the last text this builder
  // made, the piece is written after it in place; otherwise the builder
  // starts over from a copy of `text`.
  SharedString append(const SharedString& text, std::string_view piece);

  // For a text that grows no more: when it is this builder's last text and
  // more than a quarter of the allocation is spare, a copy in an allocation
  // of its own size (the builder starts afresh); else `text` itself.
  SharedString shrink_to_fit(const SharedString& text);

  // The bytes the allocation holds; 0 before the first append.
  std::size_t capacity() const { return m_buffer ? m_buffer->size() : 0; }
  void reset() noexcept;

 private:
  bool made(const SharedString& text) const;

  std::optional<ArcStr> m_buffer;
  std::size_t m_used { 0 };
};

}  // namespace xstd
