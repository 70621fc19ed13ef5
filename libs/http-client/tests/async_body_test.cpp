#include "http-client/async_body.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "scheduler/block_on.h"

namespace http_client {
namespace {

std::vector<std::size_t> read_counts(AsyncBody& body, std::size_t buffer, int reads) {
  std::vector<std::size_t> counts;
  std::string dest(buffer, '\0');
  for (int i = 0; i < reads; ++i) counts.push_back(body.read_buffered(dest));
  return counts;
}

TEST(AsyncBodyBuffered, TenBytesInFourByteReads) {
  AsyncBody body(std::string("0123456789"));
  EXPECT_EQ(read_counts(body, 4, 5), (std::vector<std::size_t>{4, 4, 2, 0, 0}));
}

TEST(AsyncBodyBuffered, PositionPastEndYieldsZero) {
  AsyncBody past(AsyncBody::Bytes{std::make_shared<const std::string>("abc"), 10});
  EXPECT_EQ(read_counts(past, 8, 2), (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(past.bytes()->position, 10u);
}

TEST(AsyncBodyBuffered, EmptyYieldsZero) {
  AsyncBody body;
  EXPECT_TRUE(body.is_empty());
  EXPECT_EQ(read_counts(body, 4, 1), (std::vector<std::size_t>{0}));
}

TEST(AsyncBodyBuffered, CopiesFromPosition) {
  AsyncBody body(std::string("hello"));
  std::string dest(3, '\0');
  ASSERT_EQ(body.read_buffered(dest), 3u);
  EXPECT_EQ(dest, "hel");
  ASSERT_EQ(body.read_buffered(dest), 2u);
  EXPECT_EQ(dest.substr(0, 2), "lo");
}

// A reader that yields scripted pieces, then the end or an error.
class ScriptedReader final : public AsyncRead {
 public:
  explicit ScriptedReader(std::deque<std::string> pieces, bool fail = false) : m_pieces(std::move(pieces)), m_fail(fail) {}
  scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override {
    if (m_pieces.empty()) {
      if (m_fail) co_return xstd::error("connection reset");
      co_return std::size_t { 0 };
    }
    std::string& front = m_pieces.front();
    std::size_t n = std::min(dest.size(), front.size());
    std::copy_n(front.data(), n, dest.data());
    front.erase(0, n);
    if (front.empty()) m_pieces.pop_front();
    co_return n;
  }

 private:
  std::deque<std::string> m_pieces;
  bool m_fail;
};

TEST(AsyncBodyRead, BytesBodyThroughTheAwaitableRead) {
  AsyncBody body(std::string("0123456789"));
  std::vector<std::size_t> counts;
  scheduler::block_on([&]() -> scheduler::Task<void> {
    std::string dest(4, '\0');
    for (int i = 0; i < 4; ++i) counts.push_back((co_await body.read(dest)).value());
  }());
  EXPECT_EQ(counts, (std::vector<std::size_t>{4, 4, 2, 0}));
}

TEST(AsyncBodyRead, ReaderBodyForwardsPiecesAndErrors) {
  AsyncBody body(std::make_unique<ScriptedReader>(std::deque<std::string>{"ab", "cde"}));
  EXPECT_TRUE(body.is_reader());
  EXPECT_EQ(scheduler::block_on(body.read_to_string()).value(), "abcde");

  AsyncBody failing(std::make_unique<ScriptedReader>(std::deque<std::string>{"ab"}, true));
  auto all = scheduler::block_on(failing.read_to_string());
  ASSERT_FALSE(all.ok());
  EXPECT_EQ(all.error().display(), "connection reset");
}

TEST(AsyncBodyRead, NextChunkOfEachKind) {
  AsyncBody bytes(std::string("whole"));
  EXPECT_EQ(*scheduler::block_on(bytes.next_chunk()).value(), "whole");
  EXPECT_FALSE(scheduler::block_on(bytes.next_chunk()).value().has_value());
  AsyncBody empty;
  EXPECT_FALSE(scheduler::block_on(empty.next_chunk()).value().has_value());
  AsyncBody reader(std::make_unique<ScriptedReader>(std::deque<std::string>{"x", "y"}));
  EXPECT_EQ(*scheduler::block_on(reader.next_chunk()).value(), "x");
  EXPECT_EQ(*scheduler::block_on(reader.next_chunk()).value(), "y");
  EXPECT_FALSE(scheduler::block_on(reader.next_chunk()).value().has_value());
}

TEST(AsyncBodyRead, ReadToStringFromPosition) {
  AsyncBody body(AsyncBody::Bytes{std::make_shared<const std::string>("hello"), 2});
  EXPECT_EQ(scheduler::block_on(body.read_to_string()).value(), "llo");
  EXPECT_EQ(scheduler::block_on(body.read_to_string()).value(), "");
}

}  // namespace
}  // namespace http_client
