#pragma once
// Where a streamed reply's pieces end, cut as a model's tokens come: a word
// with the spaces before it, a single other character, or one line break.

#include <cstddef>
#include <string_view>
#include <vector>

namespace testing_support {

std::vector<std::size_t> token_ends(std::string_view text);

}  // namespace testing_support
