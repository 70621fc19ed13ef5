// Runs every case of the layout fixtures in tests/fixtures/*.txt.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "fixture.h"
#include "testing/source_dir.h"

namespace {

using layout_fixture::FixtureCase;

std::vector<FixtureCase> load_all() {
  std::vector<FixtureCase> all;
  std::filesystem::path dir = testing_support::source_dir() / "libs/layout/tests/fixtures";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() == ".txt") files.push_back(e.path());
  }
  // A directory iterator gives its entries in no fixed order; sorting the paths keeps the order of
  // the cases the same from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream text;
    text << in.rdbuf();
    auto cases = layout_fixture::parse_fixtures(text.str(), f.filename().string());
    // A file that does not parse is recorded as a failure with its error and left out, while the
    // cases of the other files still load.
    if (!cases) {
      ADD_FAILURE() << cases.error().display();
      continue;
    }
    for (auto& c : *cases) all.push_back(std::move(c));
  }
  return all;
}

std::string test_name(const testing::TestParamInfo<FixtureCase>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_" + std::to_string(info.param.line);
  for (char& ch : name) {
    // The cast is needed because std::isalnum is undefined for a negative char.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

class Fixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, LaysOutAsExpected) {
  const FixtureCase& c = GetParam();
  auto result = layout_fixture::run_fixture(c);
  // Fatal, because the loop below reads the result's value, which a failed run does not have.
  ASSERT_TRUE(result.ok()) << c.title << ": " << result.error().display();
  // Each mismatch is a failure that does not stop the test, so one run shows every box that
  // differs.
  for (const auto& m : *result) {
    ADD_FAILURE() << fmt::format("{}:{} [{}] node {} {}: expected {}, got {}", c.file, m.line, c.title, m.node, m.what,
                                 fmt::join(m.expected, " "), fmt::join(m.actual, " "));
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, Fixture, testing::ValuesIn(load_all()), test_name);

}  // namespace
