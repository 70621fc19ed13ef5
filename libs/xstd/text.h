#pragma once
// Text shortening for error texts, link texts and debug printouts, and the
// word-character test of text editing.
//
//   xstd::shared_string_truncate_5_ellipsis(api_key);  // "sk-ab..." in logs

#include <optional>
#include <string>

#include "xstd/shared_string.h"

namespace xstd {

std::optional<std::string> option_truncate_96_ellipsis(const std::optional<SharedString>& text);
std::string shared_string_truncate_96_ellipsis(const SharedString& text);
std::string shared_string_truncate_5_ellipsis(const SharedString& text);

// ASCII letters and digits, the punctuation # $ % ' , - . : = @ ^ _ ~, the
// Latin, combining, Cyrillic and Bengali blocks, and U+2018, U+2019, U+22EF.
bool is_word_char(char32_t c);

}  // namespace xstd
