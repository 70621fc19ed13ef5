/*
 * Checks how results carry values and errors, using small helpers that pass failures up through
 * TRY. TRY gives the value on success and otherwise returns the error from the enclosing function.
 * The tests then read the same error in its short, chained and debug forms, and confirm that
 * taking the value of a failed result ends the process.
 */
#include "xstd/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

xstd::Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return xstd::error(std::string("not a digit: ") + c);
  return c - '0';
}

xstd::Result<int> sum_two(char a, char b) {
  int x = TRY(parse_digit(a));
  // The context is put around the error of the second digit only; a bad first digit has already
  // returned without it.
  int y = TRY(parse_digit(b).context("reading the second digit"));
  return x + y;
}

xstd::Result<void> check_positive(int n) {
  if (n <= 0) return xstd::error("not positive");
  return xstd::ok();
}

xstd::Result<std::unique_ptr<int>> make_boxed(int n) {
  // An error from a result without a value passes into one of another type, so a number such as 0
  // is refused before anything is allocated.
  TRY(check_positive(n));
  return std::make_unique<int>(n);
}

TEST(Result, TryUnwrapsValuesAndPropagatesErrorsWithContext) {
  EXPECT_EQ(sum_two('3', '4').value(), 7);
  auto first = sum_two('x', '4');
  ASSERT_TRUE(first.is_error());
  EXPECT_EQ(first.error().display(), "not a digit: x");
  auto second = sum_two('1', 'y');
  ASSERT_TRUE(second.is_error());
  EXPECT_EQ(second.error().display(), "reading the second digit");
  EXPECT_EQ(second.error().display_chain(), "reading the second digit: not a digit: y");
  EXPECT_EQ(second.error().debug(), "reading the second digit\n\nCaused by:\n    not a digit: y");
}

TEST(Result, MoveOnlyValuesAndVoidResults) {
  auto boxed = make_boxed(5);
  ASSERT_TRUE(boxed.ok());
  // The value must be moved out, since a unique pointer cannot be copied.
  EXPECT_EQ(*std::move(boxed).value(), 5);
  auto refused = make_boxed(0);
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error().message(), "not positive");
}

TEST(Error, CauseChainAndOsErrors) {
  auto error = xstd::Error::from_errno("open /nope", ENOENT);
  EXPECT_EQ(error.os_code(), ENOENT);
  EXPECT_EQ(error.message(), "open /nope: No such file or directory");
  auto outer = xstd::Error("reading settings").with_cause(error);
  EXPECT_EQ(outer.display_chain(), "reading settings: open /nope: No such file or directory");
  EXPECT_FALSE(outer.backtrace().empty());
}

TEST(ResultDeathTest, ValueOfAnErrorStops) {
  auto failed = parse_digit('z');
  // The expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH((void)failed.value(), "called `Result::value\\(\\)` on an `Err` value: not a digit: z");
}

}  // namespace
