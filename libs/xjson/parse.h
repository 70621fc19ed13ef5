#pragma once
// The JSON reader: our own tokenizer into xjson::Value, with the reader's
// syntax errors worded as the system reports them ("EOF while parsing an
// object at line 1 column 12", "trailing characters at line 1 column 5").
//
//   auto value = TRY(xjson::parse(text));
//
// Objects and arrays nest at most 128 levels deep; deeper text fails with
// "recursion limit exceeded". Every value remembers where it stood in the
// text, so that record errors can name the line and column.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xjson/tokenizer.h"
#include "xjson/value.h"
#include "xstd/result.h"

namespace xjson {

inline constexpr int max_depth = Tokenizer::kMaxDepth;

struct ParseOptions {
  // Keep repeated keys of an object as they stand (the record reader refuses
  // them only where they name a field); otherwise a repeated key fails with
  // "duplicate key `k`".
  bool keep_duplicate_keys { false };
  // Read one value from the front of the text and stop there, reporting in
  // *consumed how many bytes it took (blanks after it are not consumed);
  // otherwise nothing but blanks may follow the value.
  std::size_t* consumed { nullptr };
};

xstd::Result<Value> parse(std::string_view text, ParseOptions options = {});

// The line (from 1) and column of the place `offset` bytes into `text`, as
// the reader counts them: the column is the number of bytes of that line
// before the offset.
struct Position {
  std::uint32_t line { 1 };
  std::uint32_t column { 0 };
};
Position position_of(std::string_view text, std::size_t offset);

namespace detail {
// Reads one value from where the tokenizer stands (blanks before it
// skipped), as parse does; false with the tokenizer's error set.
bool read_value(Tokenizer& t, Value& out, bool keep_duplicate_keys);
}  // namespace detail

}  // namespace xjson
