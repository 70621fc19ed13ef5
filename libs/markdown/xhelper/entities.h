#pragma once
// Character references (&amp; &#35; &#x22;) and backslash escapes.

#include <cstddef>
#include <string>
#include <string_view>

namespace markdown::xhelper {

// text[pos] is '&'. When a valid character reference starts there, appends
// its UTF-8 to `out` and returns the index after its ';'; otherwise returns 0.
std::size_t scan_entity(std::string_view text, std::size_t pos, std::string& out);

// Resolves backslash escapes and character references, as in link
// destinations, titles and info strings.
std::string unescape(std::string_view text);
// True when `text` holds nothing unescape would change.
bool needs_unescape(std::string_view text);

}  // namespace markdown::xhelper
