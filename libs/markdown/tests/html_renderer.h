#pragma once
// A test-only HTML writer over the event stream, in the reference output's
// layout, so that conformance examples can be compared byte for byte.

#include <string>

#include "markdown/parser.h"

namespace markdown_test {

std::string render_html(const markdown::Events& events);

}  // namespace markdown_test
