/*
 * Checks a string handle that either points at static text or shares a counted allocation. Both
 * forms must compare, hash and print alike, while the strong count and the data pointer show when
 * an allocation is shared and when a new one is made. The last tests cover the quoted debug form,
 * which escapes characters that cannot be seen.
 */
#include "xstd/shared_string.h"

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using xstd::ArcStr;
using xstd::SharedString;

TEST(SharedString, StaticAndSharedFormsCompareByText) {
  SharedString fixed = "hello";
  SharedString shared = std::string("hello");
  EXPECT_EQ(fixed.form(), SharedString::Form::Static);
  EXPECT_EQ(shared.form(), SharedString::Form::Shared);
  EXPECT_EQ(fixed, shared);
  EXPECT_TRUE(shared.eq_str("hello"));
  EXPECT_FALSE(shared.eq_str("hell"));
  EXPECT_EQ(fmt::format("[{}]", shared), "[hello]");
  std::unordered_set<SharedString> set { fixed };
  // The set holds the static form and is asked for the shared one, so this works only if equal
  // texts hash equally in both forms.
  EXPECT_TRUE(set.contains(shared));
  EXPECT_LT(SharedString("a"), SharedString("b"));
}

TEST(SharedString, CopiesShareOneAllocation) {
  ArcStr text = ArcStr::from_string("counted");
  EXPECT_EQ(text.strong_count(), 1u);
  SharedString a(text);
  EXPECT_EQ(text.strong_count(), 2u);
  {
    SharedString b = a;
    EXPECT_EQ(b.data(), a.data());
    EXPECT_EQ(text.strong_count(), 3u);
  }
  EXPECT_EQ(text.strong_count(), 2u);
  ArcStr back = a.into_arc_str();
  EXPECT_EQ(back.data(), a.data());
  // The three holders are text, a and back: the conversion adds a reference and leaves a usable,
  // without copying the bytes.
  EXPECT_EQ(text.strong_count(), 3u);
  // A static text is copied into a new allocation.
  ArcStr copied = SharedString("static").into_arc_str();
  EXPECT_EQ(copied.view(), "static");
  EXPECT_EQ(copied.strong_count(), 1u);
}

TEST(SharedString, MovedFromIsEmptyAndReusable) {
  SharedString a = std::string("moved");
  SharedString b = std::move(a);
  EXPECT_EQ(b, "moved");
  EXPECT_TRUE(a.empty());  // NOLINT: checking the moved-from state on purpose
  // A moved-from handle may be assigned to again, and then shares the text of b.
  a = b;
  EXPECT_EQ(a, "moved");
}

TEST(SharedString, CountsAreSafeAcrossThreads) {
  SharedString shared = std::string("threads");
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([shared] {
      // Each thread has its own captured handle, and the four of them copy and drop it 40,000
      // times on one counter.
      for (int j = 0; j < 10000; ++j) {
        SharedString copy = shared;
        (void)copy;
      }
    });
  for (auto& t : threads) t.join();
  // With the threads gone, only the original handle and the temporary made here are left. A lost
  // increment or decrement would give another number.
  EXPECT_EQ(shared.into_arc_str().strong_count(), 2u);
}

TEST(SharedString, DebugFormIsQuotedAndEscaped) {
  EXPECT_EQ(SharedString("a\"b\\c\n\x01").debug(), "\"a\\\"b\\\\c\\n\\u{1}\"");
}

TEST(DebugQuote, EscapesWhatCannotBeSeenAndMarksUnlessKept) {
  struct Case {
    std::string_view text;
    xstd::QuoteMarks marks;
    std::string_view quoted;
  };
  // The marks setting decides whether a combining accent is written as an escape or left as it is.
  // The text that begins with a zero byte is given its length, since a plain literal would end
  // there and be empty.
  const Case cases[] = {
    { "plain", xstd::QuoteMarks::Escaped, "\"plain\"" },
    { "tab\tnul", xstd::QuoteMarks::Escaped, "\"tab\\tnul\"" },
    { std::string_view("\0\x1b", 2), xstd::QuoteMarks::Escaped, "\"\\0\\u{1b}\"" },
    { "zero\u200bwidth", xstd::QuoteMarks::Escaped, "\"zero\\u{200b}width\"" },
    { "e\u0301", xstd::QuoteMarks::Escaped, "\"e\\u{301}\"" },
    { "e\u0301", xstd::QuoteMarks::Unchanged, "\"e\u0301\"" },
    { "caf\u00e9 \U0001F600", xstd::QuoteMarks::Escaped, "\"caf\u00e9 \U0001F600\"" },
    { "\xff", xstd::QuoteMarks::Escaped, "\"\xff\"" },       // a stray byte stays as it came
    { "\x85", xstd::QuoteMarks::Escaped, "\"\\u{85}\"" },    // one in the C1 range is escaped
  };
  for (const auto& c : cases) EXPECT_EQ(xstd::debug_quote(c.text, c.marks), c.quoted) << c.quoted;
}

}  // namespace
