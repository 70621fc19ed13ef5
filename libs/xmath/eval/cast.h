#pragma once
// Conversions of values into what a function takes, with the error texts of
// a wrong type ("expected length, found string").
//
//   Length size = TRY(to_length(TRY(args.expect("size"))));

#include <cstdint>
#include <string_view>

#include "xmath/eval/value.h"

namespace xmath::eval {

xstd::Error type_error(std::string_view expected, const Value& found);

// None is empty content, a string a text run, a number its digits.
xstd::Result<Content> to_content(const Value& value);
xstd::Result<Length> to_length(const Value& value);
xstd::Result<bool> to_bool(const Value& value);
xstd::Result<std::int64_t> to_int(const Value& value);
// An integer or a float.
xstd::Result<double> to_float(const Value& value);
xstd::Result<std::string> to_str(const Value& value);
xstd::Result<double> to_angle_deg(const Value& value);
xstd::Result<Rgba8> to_color(const Value& value);
xstd::Result<HAlign> to_align(const Value& value);

// Sequences of the operands (or their children) joined, as "+" and ".join()"
// join content.
Content join_content(const Content& a, const Content& b);

}  // namespace xmath::eval
