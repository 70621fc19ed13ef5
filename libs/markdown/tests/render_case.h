#pragma once
// One row of a table of rendering cases: a source, the options it is read
// with and the HTML the test writer must give for it.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "html_renderer.h"
#include "markdown/parser.h"

namespace markdown_test {

struct RenderCase {
  const char* name;
  markdown::Options options;
  std::string_view source;
  std::string_view html;
};

inline void expect_renders(const RenderCase& c) {
  EXPECT_EQ(render_html(markdown::parse(c.source, c.options)), c.html);
}

inline std::string case_name(const testing::TestParamInfo<RenderCase>& info) { return info.param.name; }

}  // namespace markdown_test
