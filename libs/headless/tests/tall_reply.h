#pragma once
// A reply about a dozen windows tall in a 400 px column: headings,
// paragraphs with emphasis and links, lists, tables, code, quotes, rules
// and embedded HTML.

#include <string>

namespace headless::tests {

inline std::string tall_reply() {
  std::string out;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    out += "## Section " + n + "\n\nA paragraph with *emphasis*, **strong** text and [a link](https://x.io/" + n +
           ") that wraps over more than one line in a column this narrow, number " + n + ".\n\n";
    if (i % 4 == 0) out += "- one item\n- two *items*\n  1. nested\n  2. list\n\n";
    if (i % 5 == 1) out += "| a | b |\n|---|:-:|\n| cell " + n + " | `code` |\n| more | cells |\n\n";
    if (i % 6 == 2) out += "```py\nprint(" + n + ")\nprint('more')\n```\n\n";
    if (i % 7 == 3) out += "> quoted " + n + "\n> text\n\n---\n\n";
    if (i % 9 == 4) out += "<div>html " + n + "</div>\n\n";
  }
  return out + "The last paragraph grows";
}

}  // namespace headless::tests
