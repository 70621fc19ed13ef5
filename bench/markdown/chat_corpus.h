#pragma once
// A deterministic document of chat-assistant replies: headings, paragraphs
// with emphasis, inline code and links, nested lists, tables, fenced code,
// quotes and a little math, as language models write them.

#include <cstddef>
#include <string>

namespace markdown_bench {

std::string chat_corpus(std::size_t bytes);

}  // namespace markdown_bench
