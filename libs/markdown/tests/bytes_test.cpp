// The byte store the block records live in, and the stack of positions over
// it, across chunk edges and past the stack's plain entries.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "markdown/xhelper/bytes.h"

namespace {

using markdown::xhelper::Bytes;
using markdown::xhelper::PositionStack;

// Fills `bytes` up to `size` with a pattern that later reads must not see.
void fill_to(Bytes& bytes, std::size_t size) {
  while (bytes.size() < size) bytes.push(0xEE);
}

TEST(Bytes, FieldsAndVarintsAcrossAChunkEdge) {
  for (std::size_t offset : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 3 }, std::size_t { 7 },
                              std::size_t { 9 } }) {
    Bytes bytes;
    std::size_t at = Bytes::kChunk - offset;  // the edge falls inside the values
    fill_to(bytes, at);
    bytes.put_fixed(0xABCDEF, 3);
    bytes.put_varint(300);
    bytes.put_fixed(0x0102030405060708, 8);
    bytes.put_varint(UINT64_MAX);
    bytes.push(0x5A);
    EXPECT_EQ(bytes.fixed(at, 3), 0xABCDEFu) << offset;
    std::size_t pos = at + 3;
    EXPECT_EQ(bytes.varint(pos), 300u) << offset;
    EXPECT_EQ(bytes.fixed(pos, 8), 0x0102030405060708u) << offset;
    pos += 8;
    EXPECT_EQ(bytes.varint(pos), UINT64_MAX) << offset;
    EXPECT_EQ(bytes[pos], 0x5A) << offset;
    EXPECT_EQ(pos + 1, bytes.size());
    // Writing a field again leaves the bytes around it as they were.
    bytes.set_fixed(at, 0x123456, 3);
    EXPECT_EQ(bytes.fixed(at, 3), 0x123456u) << offset;
    EXPECT_EQ(bytes[at - 1], 0xEE) << offset;
    std::size_t after = at + 3;
    EXPECT_EQ(bytes.varint(after), 300u) << offset;
    EXPECT_EQ(bytes.varint_start(at + 5), at + 3) << offset;
  }
}

TEST(Bytes, TruncateThenAppendAtAndInsideAChunkEdge) {
  for (std::size_t cut : { Bytes::kChunk, Bytes::kChunk - 2, Bytes::kChunk + 2, std::size_t { 0 } }) {
    Bytes bytes;
    fill_to(bytes, Bytes::kChunk + 20);
    bytes.truncate(cut);
    bytes.put_fixed(0xC0FFEE, 4);
    ASSERT_EQ(bytes.size(), cut + 4);
    EXPECT_EQ(bytes.fixed(cut, 4), 0xC0FFEEu) << cut;
  }
}

TEST(PositionStack, DeepStackKeepsEveryPosition) {
  PositionStack stack;
  std::vector<std::size_t> model;
  for (std::size_t i = 0; i < 3 * PositionStack::kShallow; ++i) {
    std::size_t pos = 5 + i * i * 37;  // gaps of one to several varint bytes
    stack.push(pos);
    model.push_back(pos);
    ASSERT_EQ(stack.top(), pos);
    ASSERT_EQ(stack.below_top(), model.size() > 1 ? model[model.size() - 2] : 0);
  }
  PositionStack::Walker walk(stack);
  for (std::size_t expected : model) {
    ASSERT_FALSE(walk.done());
    EXPECT_EQ(walk.next(), expected);
  }
  EXPECT_TRUE(walk.done());
  while (!model.empty()) {
    stack.pop();
    model.pop_back();
    ASSERT_EQ(stack.depth(), model.size());
    ASSERT_EQ(stack.top(), model.empty() ? 0 : model.back());
    ASSERT_EQ(stack.below_top(), model.size() > 1 ? model[model.size() - 2] : 0);
  }
}

TEST(PositionStack, EmptyStackReadsZeroAndRefusesPop) {
  PositionStack stack;
  EXPECT_EQ(stack.top(), 0u);
  EXPECT_EQ(stack.below_top(), 0u);
  EXPECT_DEATH(stack.pop(), "pop from an empty position stack");
}

}  // namespace
