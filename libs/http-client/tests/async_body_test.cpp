/*
 * Exercises AsyncBody in its empty, bytes and reader forms through read_buffered, read, next_chunk
 * and read_to_string. Scripted readers supply known pieces and then an end or an error, so the
 * split of the data and the place of a failure can be checked exactly. The limit tests set a byte
 * bound, directly or through a Response and its headers, and check what is delivered before the
 * failure, how much was asked of the reader and when the reader is destroyed. Asynchronous reads
 * are driven to their result with block_on.
 */
#include "http-client/async_body.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "http-client/response.h"
#include "scheduler/block_on.h"

namespace http_client {
namespace {

// Collects the count of each read into one reused buffer. Callers ask for more reads than the data
// needs, so that a zero at the end shows up as well.
std::vector<std::size_t> read_counts(AsyncBody& body, std::size_t buffer, int reads) {
  std::vector<std::size_t> counts;
  std::string dest(buffer, '\0');
  for (int i = 0; i < reads; ++i) counts.push_back(body.read_buffered(dest));
  return counts;
}

TEST(AsyncBodyBuffered, TenBytesInFourByteReads) {
  // Ten bytes through a 4-byte buffer give 4, 4 and the remaining 2; the two extra reads show that
  // the end repeats as 0.
  AsyncBody body(std::string("0123456789"));
  EXPECT_EQ(read_counts(body, 4, 5), (std::vector<std::size_t>{4, 4, 2, 0, 0}));
}

TEST(AsyncBodyBuffered, PositionPastEndYieldsZero) {
  // The position, 10, lies beyond the 3 bytes held. An unsigned 3 - 10 would wrap to a huge count,
  // so this pins that such a body reads as ended and that reading leaves the position where it
  // was.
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
  // The second read reports 2 bytes, so only those two of the three in `dest` are compared.
  EXPECT_EQ(dest.substr(0, 2), "lo");
}

// A reader that yields scripted pieces, then the end or an error.
class ScriptedReader final : public AsyncRead {
 public:
  explicit ScriptedReader(std::deque<std::string> pieces, bool fail = false) : m_pieces(std::move(pieces)), m_fail(fail) {}
  scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override {
    // With the pieces used up, each further read gives the same outcome again: the error if
    // `m_fail` is set, otherwise 0 for the end.
    if (m_pieces.empty()) {
      if (m_fail) co_return xstd::error("connection reset");
      co_return std::size_t { 0 };
    }
    std::string& front = m_pieces.front();
    // A piece longer than `dest` is spread over several reads: "cde" into 2 bytes gives 2, then 1.
    // Pieces should not be empty, since a count of 0 means the end.
    std::size_t n = std::min(dest.size(), front.size());
    std::copy_n(front.data(), n, dest.data());
    front.erase(0, n);
    // Popping destroys the string that `front` refers to, so this comes after its last use.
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
  // The coroutine reaches `body` and `counts` through the lambda object, not through copies in its
  // own frame. That temporary lives until the whole statement ends, so it is still there while
  // block_on waits.
  scheduler::block_on([&]() -> scheduler::Task<void> {
    std::string dest(4, '\0');
    for (int i = 0; i < 4; ++i) counts.push_back((co_await body.read(dest)).value());
  }());
  EXPECT_EQ(counts, (std::vector<std::size_t>{4, 4, 2, 0}));
}

TEST(AsyncBodyRead, ReaderBodyForwardsPiecesAndErrors) {
  AsyncBody body(std::make_unique<ScriptedReader>(std::deque<std::string>{"ab", "cde"}));
  EXPECT_TRUE(body.is_reader());
  // The text is joined from both pieces, so a read that returns less than the buffer holds is not
  // taken for the end.
  EXPECT_EQ(scheduler::block_on(body.read_to_string(http_client::kJsonAnswerBytes)).value(), "abcde");

  AsyncBody failing(std::make_unique<ScriptedReader>(std::deque<std::string>{"ab"}, true));
  auto all = scheduler::block_on(failing.read_to_string(http_client::kJsonAnswerBytes));
  // The "ab" read before the failure is not handed back; the error takes the place of the partial
  // text.
  ASSERT_FALSE(all.ok());
  EXPECT_EQ(all.error().display(), "connection reset");
}

TEST(AsyncBodyRead, NextChunkOfEachKind) {
  AsyncBody bytes(std::string("whole"));
  // A bytes body comes out as one chunk and then as no value, while the reader body below gives
  // one chunk for each piece.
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
  EXPECT_EQ(scheduler::block_on(body.read_to_string(http_client::kJsonAnswerBytes)).value(), "llo");
  // The first call read up to the end, so a second one succeeds with an empty text.
  EXPECT_EQ(scheduler::block_on(body.read_to_string(http_client::kJsonAnswerBytes)).value(), "");
}

// A reader of endless pieces that tells how much was asked of it and when
// it went.
class EndlessReader final : public AsyncRead {
 public:
  // The count and the flag belong to the test, because the body may destroy this reader before the
  // test looks at them.
  EndlessReader(std::size_t* handed, bool* gone) : m_handed(handed), m_gone(gone) {}
  ~EndlessReader() override { *m_gone = true; }
  scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override {
    std::fill(dest.begin(), dest.end(), 'x');
    *m_handed += dest.size();
    // Returns as much as was asked for, so the sum in `m_handed` is what the body requested, and
    // only a bound can end the stream.
    co_return dest.size();
  }

 private:
  std::size_t* m_handed;
  bool* m_gone;
};

// What a body of `pieces` yields under a limit of 10 bytes, read whole and
// piece by piece: the bytes up to the bound first, then the failure, and
// nothing after it.
TEST(AsyncBodyLimit, ReadsUpToTheBoundThenFailsForGood) {
  struct Case {
    const char* what;
    std::deque<std::string> pieces;
    // When set, the body is built from the first piece alone, as a bytes body instead of a reader.
    bool as_bytes;
    std::string whole;  // read_to_string, or the error
    std::vector<std::string> chunks;  // next_chunk until it fails or ends ("!" for the failure)
  };
  const std::string error = "response body is larger than 10 bytes";
  const Case cases[] = {
      {"exactly the bound", {"01234", "56789"}, false, "0123456789", {"01234", "56789"}},
      {"a byte past it", {"01234", "567890"}, false, error, {"01234", "56789", "!", "!"}},
      {"one piece far past it", {"0123456789abcdef"}, false, error, {"0123456789", "!", "!"}},
      {"bytes within it", {"0123456789"}, true, "0123456789", {"0123456789"}},
      {"bytes past it", {"0123456789a"}, true, error, {"!", "!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds a fresh body for each way of reading, since reading uses it up. A bytes body gets its
    // limit here; a reader body gets it from read_to_string(10) or from the limit(10) further
    // down.
    auto make = [&] {
      if (!c.as_bytes) return AsyncBody(std::make_unique<ScriptedReader>(c.pieces));
      AsyncBody body(c.pieces.front());
      body.limit(10);
      return body;
    };
    AsyncBody whole = make();
    auto read = scheduler::block_on(whole.read_to_string(10));
    EXPECT_EQ(read ? read.value() : read.error().display(), c.whole);

    AsyncBody pieces = make();
    pieces.limit(10);
    std::vector<std::string> got;
    // Six rounds are more than the longest expected list, so a body that never ended would still
    // leave the loop. For "01234", "567890" the second chunk is cut to 10 - 5 = 5 bytes, and the
    // two rounds after it both fail.
    for (int i = 0; i < 6; ++i) {
      auto next = scheduler::block_on(pieces.next_chunk());
      // An unexpected error is recorded with its own text, so a mismatch shows which one it was.
      if (!next) got.push_back(next.error().display() == error ? "!" : next.error().display());
      else if (!next.value()) break;
      else got.push_back(*next.value());
      // Stops once as many outcomes as expected are in, because a failed body would go on
      // answering with the same failure.
      if (got.size() == c.chunks.size()) break;
    }
    EXPECT_EQ(got, c.chunks);
  }
}

// The awaitable read, as stream decoders read: never a byte past the bound
// is asked of the reader but the one that tells it is passed, and the
// reader goes then.
TEST(AsyncBodyLimit, ReadsAskNoMoreThanOneBytePastTheBoundAndDropTheReader) {
  std::size_t handed = 0;
  bool gone = false;
  AsyncBody body(std::make_unique<EndlessReader>(&handed, &gone));
  body.limit(20'000);
  std::string dest(8192, '\0');
  std::vector<std::string> outcomes;
  for (int i = 0; i < 5; ++i) {
    auto read = scheduler::block_on(body.read(dest));
    outcomes.push_back(read ? std::to_string(read.value()) : read.error().display());
  }
  // Two full reads take 16,384 bytes, which leaves 20,000 - 16,384 = 3616 for the third. After
  // that the failure repeats.
  EXPECT_EQ(outcomes, (std::vector<std::string> {"8192", "8192", "3616", "response body is larger than 20000 bytes",
                                                 "response body is larger than 20000 bytes"}));
  // The one extra byte is what tells a body of exactly 20,000 bytes from a longer one.
  EXPECT_EQ(handed, 20'001u);
  // `body` is still in scope here, so the reader was dropped on the failure and not by the body's
  // own destructor.
  EXPECT_TRUE(gone);
}

// A body that declares more than the bound fails unread; one that declares
// less is read into one buffer of its length.
TEST(AsyncBodyLimit, ADeclaredLengthPastTheBoundFailsBeforeAnyRead) {
  std::size_t handed = 0;
  bool gone = false;
  Response response;
  response.headers.append("Content-Length", HeaderValue("9000000000"));
  response.body = AsyncBody(std::make_unique<EndlessReader>(&handed, &gone));
  // 16 MiB is 16,777,216 bytes, far below the declared 9,000,000,000, so the headers alone decide
  // and the reader is never asked.
  auto read = scheduler::block_on(response.read_to_string(16 * kMiB));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().display(), "response body is larger than 16 MiB (9000000000 bytes declared)");
  EXPECT_EQ(handed, 0u);
  EXPECT_TRUE(gone);

  Response chunked;
  chunked.headers.append("Content-Length", HeaderValue("9000000000"));
  // In HTTP, Transfer-Encoding overrides Content-Length, so the declared length must not count
  // here and the two bytes are read normally.
  chunked.headers.append("Transfer-Encoding", HeaderValue("chunked"));
  chunked.body = AsyncBody(std::make_unique<ScriptedReader>(std::deque<std::string> {"{}"}));
  EXPECT_EQ(scheduler::block_on(chunked.read_to_string(16 * kMiB)).value(), "{}");
}

TEST(AsyncBodyLimit, AnEarlierLowerLimitStays) {
  AsyncBody body(std::make_unique<ScriptedReader>(std::deque<std::string> {"0123456789"}));
  body.limit(4);
  // The larger bound given here does not lift the 4 set before; the error names the lower one.
  auto read = scheduler::block_on(body.read_to_string(1024));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().display(), "response body is larger than 4 bytes");
}

TEST(BodyLimitTexts, DeclaredLengthsAndSizes) {
  // Only plain digits that fit 64 bits count as a length: the twenty nines overflow and give no
  // value, while 9000000000 shows that 32 bits would not be enough.
  const std::pair<const char*, std::optional<std::uint64_t>> lengths[] = {
      {"42", 42}, {"0", 0}, {"", std::nullopt}, {"-1", std::nullopt}, {"1e9", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"9000000000", 9'000'000'000ull},
  };
  for (const auto& [text, expected] : lengths) {
    HeaderMap headers;
    headers.append("content-length", HeaderValue(text));
    EXPECT_EQ(content_length(headers), expected) << text;
  }
  EXPECT_EQ(content_length(HeaderMap()), std::nullopt);
  EXPECT_EQ(size_text(16 * kMiB), "16 MiB");
  // 2 * 1024 MiB is written in the larger unit, while 1000, being less than 1024, stays in bytes.
  EXPECT_EQ(size_text(2 * 1024 * kMiB), "2 GiB");
  EXPECT_EQ(size_text(1000), "1000 bytes");
  EXPECT_EQ(size_text(0), "0 bytes");
}

}  // namespace
}  // namespace http_client
