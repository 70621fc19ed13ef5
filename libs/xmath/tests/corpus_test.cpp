// The corpus: a few hundred formulas written for these tests, by topic,
// each converted and evaluated, its markup and tree kept as golden files.
// XMATH_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval_support.h"
#include "testing/source_dir.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string latex;
  std::string markup;
  std::string tree;
  friend bool operator==(const Entry&, const Entry&) = default;
};

fs::path data_dir() { return testing_support::source_dir() / "libs/xmath/tests/data"; }

std::vector<std::string> formulas(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

std::string golden_text(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) out += "latex: " + e.latex + "\nmarkup: " + e.markup + "\ntree: " + e.tree + "\n\n";
  return out;
}

std::vector<Entry> parse_golden(const fs::path& file) {
  std::vector<Entry> out;
  std::ifstream in(file);
  std::string line;
  Entry entry;
  while (std::getline(in, line)) {
    if (line.starts_with("latex: ")) entry.latex = line.substr(7);
    if (line.starts_with("markup: ")) entry.markup = line.substr(8);
    if (line.starts_with("tree: ")) {
      entry.tree = line.substr(6);
      out.push_back(entry);
    }
  }
  return out;
}

std::vector<fs::path> corpus_files() {
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(data_dir() / "corpus")) files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Corpus, EveryFormulaConvertsAndEvaluatesToItsGoldenTree) {
  bool update = std::getenv("XMATH_UPDATE_GOLDEN") != nullptr;
  std::size_t total = 0;
  auto files = corpus_files();
  ASSERT_EQ(files.size(), 5u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::vector<Entry> entries;
    for (const std::string& latex : formulas(file)) {
      Entry e {latex, xmath::testing::converted(latex), xmath::testing::latex_tree(latex)};
      EXPECT_FALSE(e.markup.starts_with("error:")) << latex << ": " << e.markup;
      EXPECT_FALSE(e.tree.starts_with("error:")) << latex << ": " << e.tree;
      entries.push_back(std::move(e));
    }
    total += entries.size();
    fs::path golden = data_dir() / "golden" / file.filename();
    if (update) {
      fs::create_directories(golden.parent_path());
      std::ofstream(golden) << golden_text(entries);
      continue;
    }
    std::vector<Entry> expected = parse_golden(golden);
    ASSERT_EQ(entries.size(), expected.size()) << "formulas changed: XMATH_UPDATE_GOLDEN=1 rewrites " << golden;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].latex, expected[i].latex);
      EXPECT_EQ(entries[i].markup, expected[i].markup) << entries[i].latex;
      EXPECT_EQ(entries[i].tree, expected[i].tree) << entries[i].latex;
    }
  }
  EXPECT_GE(total, 300u);
}

}  // namespace
