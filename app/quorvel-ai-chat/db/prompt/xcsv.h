#pragma once
// A strict CSV reader (RFC 4180): fields separated by commas, records by LF
// or CRLF, fields in double quotes may hold commas, line breaks and doubled
// quotes. A quote inside an unquoted field, text after a closing quote, or an
// unterminated quoted field is an error naming the line. A final line break
// does not start a record; a leading UTF-8 byte order mark is skipped.

#include <string>
#include <string_view>
#include <vector>

#include "xstd/result.h"

namespace quorvel_ai_chat::db::prompt::xcsv {

using Record = std::vector<std::string>;

xstd::Result<std::vector<Record>> parse(std::string_view text);

}  // namespace quorvel_ai_chat::db::prompt::xcsv
