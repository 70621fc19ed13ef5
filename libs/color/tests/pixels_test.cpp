/*
 * Checks the swap on two whole pixels and its refusal of a broken one.
 */
#include "color/pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace {

TEST(SwapRAndB, SwapsEveryGroup) {
  std::array<std::byte, 8> pixels {};
  // Each byte holds its own index, so the result shows where each one came from.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::byte(i);
  ASSERT_TRUE(color::swap_r_and_b(pixels).ok());
  const std::array<std::byte, 8> want { std::byte(2), std::byte(1), std::byte(0), std::byte(3),
                                        std::byte(6), std::byte(5), std::byte(4), std::byte(7) };
  EXPECT_EQ(pixels, want);
}

TEST(SwapRAndB, RefusesAPartialGroupAndKeepsTheBytes) {
  // Six bytes are one whole group and half of another; a swap before the length check would change
  // the first group.
  std::array<std::byte, 6> pixels {};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::byte(i);
  auto result = color::swap_r_and_b(pixels);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message(), "swap_r_and_b value must be a multiple of 4");
  for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], std::byte(i));
}

}  // namespace
