#pragma once
// UTF-8 validation of bytes read from the database or given as paths:
// SQLite stores whatever bytes it is given, so text is checked on the way out.

#include <string_view>

namespace xdb::sqlite {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace xdb::sqlite
