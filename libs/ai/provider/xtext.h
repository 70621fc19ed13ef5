#pragma once
// Small text helpers of the provider layer.

#include <string_view>

namespace ai::provider {

// `text` without the Unicode white space (the White_Space property: blanks,
// tabs, line breaks, no-break and ideographic spaces, ...) at both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace ai::provider
