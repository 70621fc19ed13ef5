#pragma once
// One line per event, "debug form @start..end", for compact expectations.

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "markdown/parser.h"

namespace markdown_test {

inline std::string dump(const markdown::Events& events) {
  std::string out;
  for (const markdown::Event& e : events) out += fmt::format("{} @{}\n", e, e.range);
  return out;
}

inline std::string dump(std::string_view source, const markdown::Options& options) {
  return dump(markdown::parse(source, options));
}

}  // namespace markdown_test
