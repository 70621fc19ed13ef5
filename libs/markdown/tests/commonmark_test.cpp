// The CommonMark 0.31.2 conformance examples, run through the test HTML
// writer and compared byte for byte with their expected output.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "html_renderer.h"
#include "markdown/parser.h"
#include "testing/source_dir.h"

namespace {

// Reads the example list from a JSON file under the source root and renders each entry's markdown
// with parse's default options, which are the plain CommonMark ones. The output must equal the
// stored HTML exactly, newlines included. A mismatch is reported with the example's number and
// section and the loop goes on, so one run shows all failing examples.
struct Example {
  int number { 0 };
  std::string section;
  std::string markdown;
  std::string html;
};

std::vector<Example> load_examples() {
  std::ifstream file(testing_support::source_dir() / "libs/markdown/tests/data/commonmark-0.31.2-examples.json");
  std::stringstream text;
  text << file.rdbuf();
  std::vector<Example> examples;
  // An unopened file leaves the text empty, and parse throws on that; at() likewise throws on a
  // missing key, so bad data cannot pass as blank examples.
  for (const auto& item : nlohmann::json::parse(text.str())) {
    examples.push_back({ item.at("example").get<int>(), item.at("section").get<std::string>(),
                         item.at("markdown").get<std::string>(), item.at("html").get<std::string>() });
  }
  return examples;
}

TEST(CommonMarkExamples, EveryExampleRendersAsExpected) {
  std::vector<Example> examples = load_examples();
  ASSERT_EQ(examples.size(), 655u);
  int failed = 0;
  for (const Example& ex : examples) {
    std::string html = markdown_test::render_html(markdown::parse(ex.markdown));
    if (html != ex.html) {
      ++failed;
      ADD_FAILURE() << "example " << ex.number << " (" << ex.section << ")\n--- markdown\n" << ex.markdown
                    << "--- expected\n" << ex.html << "--- got\n" << html;
    }
  }
  EXPECT_EQ(failed, 0);
}

}  // namespace
