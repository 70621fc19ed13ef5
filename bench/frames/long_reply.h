#pragma once
// The reply the frame benchmark streams: markdown of about `tokens` words
// (the local server sends a word a piece, as a model sends tokens): prose
// paragraphs, now and then a list or a fenced code block.

#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "testing/local_model_server.h"

namespace long_reply {

inline std::string paragraph(std::size_t n) {
  return fmt::format(
      "Part {} of the answer weighs what was asked against what is known, step by step, and says which of the "
      "ways forward costs least, why it holds, and where it would stop holding if the numbers moved.",
      n);
}

inline std::string block(std::size_t n) {
  switch (n % 3) {
    case 0: return fmt::format("- the first point of part {}\n- a second point\n- a third, longer point that wraps", n);
    case 1:
      return fmt::format(
          "```cpp\nstd::vector<int> part_{}(std::span<const int> in) {{\n  std::vector<int> out(in.begin(), "
          "in.end());\n  std::sort(out.begin(), out.end());\n  return out;\n}}\n```",
          n);
    default: return paragraph(n) + " " + paragraph(n + 1);
  }
}

// At least `tokens` pieces as the local server cuts them.
inline std::string text(std::size_t tokens) {
  std::string reply = "Here is the long answer.";
  std::size_t pieces = testing_support::reply_pieces(reply).size();
  for (std::size_t n = 1; pieces < tokens; ++n) {
    const std::string next = "\n\n" + (n % 4 == 0 ? block(n / 4) : paragraph(n));
    pieces += testing_support::reply_pieces(next).size();
    reply += next;
  }
  return reply;
}

}  // namespace long_reply
