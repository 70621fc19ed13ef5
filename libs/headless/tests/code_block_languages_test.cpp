// A short real file of every language with highlight patterns, highlighted
// under a light and a dark built-in theme, against its golden runs: each
// styled run's byte range, colour, weight and slant, with the text it
// covers. QUORVEL_UPDATE_GOLDENS=1 writes the goldens anew (then read them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "color/color.h"
#include "color/json.h"
#include "headless/components/code_block/highlight_cache.h"
#include "syntax/syntax_manager.h"
#include "testing/source_dir.h"

namespace headless::components::code_block {
namespace code_block_languages_test {

// Built on first use and then shared by the whole test. It stays const: golden_runs copies it to
// change the theme.
const syntax::SyntaxManager& manager() {
  static const syntax::SyntaxManager m = syntax::build_syntax_manager(syntax::default_light_syntax_theme());
  return m;
}

// The directory lies in the source tree, so goldens written in update mode land beside the samples
// they belong to.
std::filesystem::path data_dir() { return testing_support::source_dir() / "libs/headless/tests/data/code"; }

// Reads bytes as they are, with no newline translation, because the goldens record byte offsets. A
// file that cannot be opened gives an empty string, which the test has to catch.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// The cut at 24 bytes comes before escaping, so a newline counts as one byte though it prints as
// two. A text of 24 bytes is shown whole, one of 25 gets the dots. Escaping newlines keeps each
// run on one line of the golden.
std::string shown(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 24)) out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
  return text.size() > 24 ? out + "..." : out;
}

// One line per styled run: "start..end #rrggbbaa weight slant underline `text`".
std::string golden_runs(const std::string& text, syntax::SyntaxKind kind, const syntax::SyntaxTheme& theme) {
  // Only the copy's theme changes, so both themes are tested with the same language
  // configurations.
  syntax::SyntaxManager themed = manager();
  themed.theme = theme;
  HighlightCache cache;
  update_text(cache, themed, xstd::SharedString(text), static_cast<std::uint8_t>(kind));
  // The range covers the whole text, so the golden does not depend on which rows a window would
  // show.
  update_runs(cache, themed, {0, text.size()});
  std::string out = "theme " + std::string(theme.name.view()) + "\n";
  // This gives two lines per theme. With no runs under either theme the total is 4, which fails
  // the test's check for more than 4.
  if (!cache.runs) return out + "no runs\n";
  for (const FlattenedRun& run : *cache.runs) {
    const syntax::HighlightStyle& s = run.style;
    // Plain runs are left out, so a gap between two ranges in a golden is text without these
    // styles.
    if (!s.color && !s.font_weight && !s.font_style && !s.underline) continue;
    out += std::to_string(run.start) + ".." + std::to_string(run.end);
    // A dash marks a field the style leaves unset, which differs from one set to a normal value.
    out += " " + (s.color ? color::hex_text(color::Hsla {s.color->h, s.color->s, s.color->l, s.color->a}.to_rgba())
                          : std::string("-"));
    out += " " + (s.font_weight ? std::to_string(static_cast<int>(s.font_weight->value)) : std::string("-"));
    out += std::string(" ") + (!s.font_style                                   ? "-"
                               : *s.font_style == loom::style::FontStyle::Italic ? "italic"
                               : *s.font_style == loom::style::FontStyle::Oblique ? "oblique"
                                                                                   : "normal");
    out += s.underline ? " underline" : "";
    out += " `" + shown(std::string_view(text).substr(run.start, run.end - run.start)) + "`\n";
  }
  return out;
}

struct Sample {
  const char* file;
  syntax::SyntaxKind kind;
};

TEST(CodeBlockLanguages, EachSampleMatchesItsGoldenRunsUnderTwoThemes) {
  using K = syntax::SyntaxKind;
  // Every language whose configuration styles something in this build.
  const std::vector<Sample> samples {
      {"sample.json", K::Json},   {"sample.sh", K::Bash},       {"sample.c", K::C},         {"sample.cpp", K::Cpp},
      {"sample.ejs", K::Ejs},     {"sample.erb", K::Erb},       {"sample.html", K::Html},   {"Sample.java", K::Java},
      {"sample.js", K::JavaScript}, {"sample.jsdoc", K::JsDoc}, {"Makefile", K::Make},      {"sample.md", K::Markdown},
      {"sample.graphql", K::GraphQL}, {"sample.py", K::Python},   {"sample.rb", K::Ruby},       {"sample.rs", K::Rust},     {"sample.scala", K::Scala},
      {"sample.sql", K::Sql},     {"sample.toml", K::Toml},     {"sample.tsx", K::Tsx},     {"sample.ts", K::TypeScript},
      {"sample.yaml", K::Yaml},   {"sample.zig", K::Zig},
  };
  // Only the variable's presence counts: setting it to 0 or to nothing also turns updating on.
  const bool update = std::getenv("QUORVEL_UPDATE_GOLDENS") != nullptr;
  const auto light = syntax::find_syntax_theme("macOS Classic Light").value();
  const auto dark = syntax::find_syntax_theme("Github Dark").value();
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.file);
    const std::string text = read_file(data_dir() / sample.file);
    // A missing or empty sample ends the whole test here, before a golden could be written from
    // it.
    ASSERT_FALSE(text.empty());
    const std::string runs = golden_runs(text, sample.kind, light) + golden_runs(text, sample.kind, dark);
    const auto golden = data_dir() / (std::string(sample.file) + ".golden");
    if (update) {
      // The temporary stream is closed at the end of this statement. Both checks below are then
      // skipped.
      std::ofstream(golden, std::ios::binary) << runs;
      continue;
    }
    // Every sample styles something in both themes.
    EXPECT_GT(std::count(runs.begin(), runs.end(), '\n'), 4);
    // A missing golden reads as empty and fails here, since the runs at least hold the theme
    // lines.
    EXPECT_EQ(runs, read_file(golden));
  }
}

}  // namespace code_block_languages_test
}  // namespace headless::components::code_block
