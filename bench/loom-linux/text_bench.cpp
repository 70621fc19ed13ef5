// FtTextSystem on the bundled fonts (IBM Plex Sans JP for CJK): laying out
// 10,000 chat-like lines, and rasterising grayscale glyphs at 14 px and
// scale 2.

#include <benchmark/benchmark.h>

#include <random>

#include "loom-linux/text/ft_text_system.h"
#include "testing/pinned_fonts.h"

namespace {

using loom::text::Font;
using loom::text::LineLayoutRun;
using loom_linux::text::FtTextSystem;

// Times line layout and glyph rasterising on one text system shared by the benchmarks. The fixture
// pins the fonts, creates the system from their configuration and looks up the sans font; a
// benchmark then prepares its lines or glyph requests before its timed loop, so only the text
// system's calls are measured. Rasterising takes two calls in order, as the bounds from the first
// are an argument of the second.
struct Fixture {
  // Must stay the first member: members are initialised in declaration order, and text_system
  // reads the config file from here, as sans reads text_system.
  testing_support::PinnedFonts fonts {
      QUORVEL_SOURCE_DIR,
      {std::filesystem::path(QUORVEL_SOURCE_DIR) / "third_party/npm/node_modules/@ibm/plex/IBM-Plex-Sans-JP/fonts/complete/woff/unhinted"}};
  std::shared_ptr<FtTextSystem> text_system =
      FtTextSystem::create({.fontconfig_file = fonts.config_file().string()}).value();
  loom::text::FontId sans = text_system->font_id(Font {.family = ".SystemUIFont"}).value();
};

Fixture& fixture() {
  // Built on the first call and kept until exit, so whatever state the text system holds carries
  // over from one benchmark to the next.
  static Fixture instance;
  return instance;
}

// Latin sentences of chat length, one line in eight with CJK and one in six
// with emoji.
std::vector<std::string> chat_lines(std::size_t count) {
  static const char* words[] = {"the", "model", "answered", "quickly", "with", "a", "long", "explanation", "of", "how",
                                "streaming", "works,", "and", "then", "asked:", "should", "I", "continue?", "code", "review"};
  static const char* cjk[] = {"日本語の文章", "こんにちは", "東京", "テキスト表示", "中文字符"};
  static const char* emoji[] = {"\U0001F600", "\U0001F680", "\u2764\uFE0F", "\U0001F44D", "\U0001F914"};
  // A fixed seed with plain remainders, not a library distribution, gives the same lines with any
  // standard library.
  std::mt19937 random(7);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line;
    // Between 6 and 23 words.
    std::size_t length = 6 + random() % 18;
    for (std::size_t w = 0; w < length; ++w) {
      if (!line.empty()) line += ' ';
      line += words[random() % std::size(words)];
      if (i % 8 == 3 && w == length / 2) line += std::string(" ") + cjk[random() % std::size(cjk)];
      if (i % 6 == 1 && w == length - 1) line += std::string(" ") + emoji[random() % std::size(emoji)];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void BM_LayoutLine10000ChatLines(benchmark::State& state) {
  auto& f = fixture();
  auto lines = chat_lines(10000);
  std::size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size();
  for (auto _ : state) {
    for (const auto& line : lines) {
      // One run covers the whole line, its length counted in UTF-8 bytes rather than characters.
      LineLayoutRun run {line.size(), f.sans, 14, 20};
      benchmark::DoNotOptimize(f.text_system->layout_line(line, {&run, 1}));
    }
  }
  // One iteration lays out the full set, so the item count is multiplied by the number of lines.
  state.SetItemsProcessed(state.iterations() * lines.size());
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LayoutLine10000ChatLines)->Unit(benchmark::kMillisecond);

void BM_RasterizeGrayscale14pxScale2(benchmark::State& state) {
  auto& f = fixture();
  std::vector<loom::text::RenderGlyphParams> requests;
  // The 94 printable ASCII characters without the space, in four subpixel variants each: 376
  // requests.
  for (char32_t c = 0x21; c < 0x7f; ++c) {
    for (std::uint8_t variant = 0; variant < 4; ++variant) {
      requests.push_back({.font_id = f.sans, .glyph_id = f.text_system->glyph_for_char(f.sans, c).value(), .font_size = 14,
                          .scale_factor = 2, .subpixel_variant_x = variant});
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // One glyph per iteration, in rotation: 1,000 iterations make two full passes and 248 requests
    // of a third.
    const auto& p = requests[i++ % requests.size()];
    auto bounds = f.text_system->glyph_raster_bounds(p).value();
    benchmark::DoNotOptimize(f.text_system->rasterize_glyph(p, bounds));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RasterizeGrayscale14pxScale2);

void BM_RasterizeEmoji14pxScale2(benchmark::State& state) {
  auto& f = fixture();
  auto emoji = f.text_system->font_id(Font {.family = "Noto Color Emoji"}).value();
  // A single glyph is requested over and over, so the result is the cost of this emoji, not an
  // average over several.
  loom::text::RenderGlyphParams p {.font_id = emoji, .glyph_id = f.text_system->glyph_for_char(emoji, U'\U0001F600').value(),
                                   .font_size = 14, .scale_factor = 2, .is_emoji = true};
  for (auto _ : state) {
    auto bounds = f.text_system->glyph_raster_bounds(p).value();
    benchmark::DoNotOptimize(f.text_system->rasterize_glyph(p, bounds));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RasterizeEmoji14pxScale2);

}  // namespace
