/*
 * Checks a builder that appends to shared texts, writing into spare room behind the last text it
 * made and copying when it cannot. The tests tell the two apart by the data pointer: the same
 * pointer means in place, a new one means a copy. Throughout, a handle given out earlier must keep
 * its length and bytes, even while another thread reads it.
 */
#include "xstd/growing_text.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using xstd::GrowingText;
using xstd::SharedString;

TEST(GrowingText, ManySmallPiecesAreWrittenInPlaceInFewAllocations) {
  GrowingText growth;
  SharedString text;
  std::string expected;
  std::set<const char*> allocations;
  for (int i = 0; i < 100'000; ++i) {
    std::string piece = "p" + std::to_string(i % 10);
    text = growth.append(text, piece);
    expected += piece;
    // The pointer changes only when the text moves to another block, so the set counts the blocks
    // used. The 200,000 bytes need about 20 by the formula below, and the limit of 25 leaves some
    // slack.
    allocations.insert(text.data());
  }
  EXPECT_EQ(text.view(), expected);
  // Growing by half each time: about log1.5(200000 / 64) allocations.
  EXPECT_LE(allocations.size(), 25u);
  EXPECT_GE(growth.capacity(), expected.size());
  // Growth by half may leave up to half the text's size spare, here 300,064 bytes at most for
  // 200,000.
  EXPECT_LE(growth.capacity(), expected.size() * 3 / 2 + 64);
}

TEST(GrowingText, EarlierHandlesNeverChange) {
  GrowingText growth;
  std::vector<std::pair<SharedString, std::string>> kept;
  SharedString text;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    text = growth.append(text, std::string(1 + i % 7, static_cast<char>('a' + i % 26)));
    expected = std::string(text.view());
    // The string holds its own copy of the bytes, so a later write into the handle's block would
    // show up as a difference. With every 97th round kept, 21 handles of different lengths are
    // compared at the end.
    if (i % 97 == 0) kept.emplace_back(text, expected);
  }
  for (const auto& [handle, was] : kept) EXPECT_EQ(handle.view(), was);
}

TEST(GrowingText, ATextItDidNotMakeLastIsCopiedAndNothingIsOverwritten) {
  GrowingText growth;
  SharedString ab = growth.append(SharedString(), "ab");
  SharedString abcd = growth.append(ab, "cd");
  EXPECT_EQ(abcd.data(), ab.data());  // in place
  // Appending to the older handle must not write over "cd".
  SharedString abxy = growth.append(ab, "XY");
  EXPECT_EQ(abxy.view(), "abXY");
  EXPECT_EQ(abcd.view(), "abcd");
  // The room behind "ab" is already taken by "cd", so this append had to move to another block.
  EXPECT_NE(abxy.data(), ab.data());
  // A text from elsewhere (static or shared) is left as it is.
  SharedString fixed = "fixed";
  EXPECT_EQ(growth.append(fixed, "!").view(), "fixed!");
  EXPECT_EQ(fixed.view(), "fixed");
  SharedString shared = std::string("shared");
  EXPECT_EQ(growth.append(shared, "?").view(), "shared?");
  EXPECT_EQ(shared.view(), "shared");
  EXPECT_EQ(growth.append(SharedString(), "").view(), "");
}

TEST(GrowingText, ACopyOfTheBuilderStartsAfresh) {
  GrowingText growth;
  SharedString text = growth.append(SharedString(), "start");
  GrowingText copy = growth;
  // The copy takes over no spare room. If both builders could write behind "start", one would
  // overwrite the other's ending.
  EXPECT_EQ(copy.capacity(), 0u);
  SharedString other = copy.append(text, " copy");
  SharedString mine = growth.append(text, " mine");
  EXPECT_EQ(other.view(), "start copy");
  EXPECT_EQ(mine.view(), "start mine");
  EXPECT_EQ(mine.data(), text.data());
  GrowingText moved = std::move(growth);
  // A move, unlike a copy, hands the spare room on, so the moved-to builder goes on in place.
  EXPECT_EQ(moved.append(mine, "!").data(), text.data());
}

TEST(GrowingText, ShrinkToFitCopiesOnlyAMostlySpareAllocation) {
  GrowingText growth;
  SharedString text = growth.append(SharedString(), std::string(1000, 'x'));
  // 1000 bytes in 1500: a third spare.
  SharedString fitted = growth.shrink_to_fit(text);
  EXPECT_NE(fitted.data(), text.data());
  EXPECT_EQ(fitted.view(), text.view());
  // After fitting, the builder no longer holds the large block, and the next append starts a new
  // one.
  EXPECT_EQ(growth.capacity(), 0u);
  // Nearly full (70 bytes in 75): kept as it is.
  text = growth.append(SharedString(), std::string(50, 'y'));
  // With 50 bytes in 75 a third would be spare, as above. These 20 fit in place and leave only
  // five.
  text = growth.append(text, std::string(20, 'z'));
  EXPECT_EQ(growth.shrink_to_fit(text).data(), text.data());
  // Not its own text: unchanged.
  SharedString other = std::string("other");
  EXPECT_EQ(growth.shrink_to_fit(other).data(), other.data());
}

// The builder writes on one thread while another reads the handles it
// made: every handle reads as it was made (run under the sanitizers).
TEST(GrowingText, HandlesAreReadOnAnotherThreadWhileTheTextGrows) {
  // Guards the list and the done flag. The counter needs no lock, as only the reader touches it
  // until the join.
  std::mutex mutex;
  std::vector<SharedString> handed;
  bool done = false;
  std::size_t checked = 0;
  std::thread reader([&] {
    for (;;) {
      std::vector<SharedString> batch;
      {
        std::lock_guard lock(mutex);
        // Taking the whole batch under the lock lets the bytes be read outside it, while the
        // builder is writing.
        batch.swap(handed);
        // Both conditions matter: handles pushed before the flag was set are still read before the
        // thread ends.
        if (batch.empty() && done) return;
      }
      for (const auto& text : batch) {
        for (std::size_t i = 0; i < text.size(); ++i) ASSERT_EQ(text.data()[i], static_cast<char>('a' + i % 26));
        ++checked;
      }
    }
  });
  GrowingText growth;
  SharedString text;
  for (int i = 0; i < 5000; ++i) {
    // The letter comes from the length before the append, so position i always holds letter i
    // modulo 26, which the reader checks.
    text = growth.append(text, std::string(1, static_cast<char>('a' + text.size() % 26)));
    if (i % 10 == 0) {
      std::lock_guard lock(mutex);
      handed.push_back(text);
    }
  }
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  reader.join();
  // One handle in ten of 5,000 rounds was passed on. A failed assertion ends the reader early and
  // leaves this count short as well.
  EXPECT_EQ(checked, 500u);
}

}  // namespace
