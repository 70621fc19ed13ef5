#pragma once
// A web page as markdown for a model: headings, paragraphs, lists, links,
// emphasis and code; head, nav, script, noscript, style and the text of svg
// are left out. Each run of white space shrinks to its first character and
// both ends are trimmed.
//
//   html_to_markdown("<h1>Hi</h1><p>a <a href=\"/x\">b</a></p>") == "# Hi\n\na [b](/x)"

#include <string>
#include <string_view>

namespace quorvel_ai_chat::app::xhelper::xai::content {

std::string html_to_markdown(std::string_view html);

}  // namespace quorvel_ai_chat::app::xhelper::xai::content
