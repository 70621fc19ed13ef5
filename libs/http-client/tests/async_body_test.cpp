#include "http-client/async_body.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace http_client
