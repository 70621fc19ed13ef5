// Shaping and wrapping a long chat reply (about 30 KB of prose, lists,
// code, CJK and emoji) on the bundled fonts through the real shaper and a
// window's line cache, at three widths:
// - cold: a fresh line cache, so every paragraph is shaped and wrapped;
// - warm: the previous frame's cache, so every paragraph is found;
// - wrap only: shaping answered from a table, so only wrapping is timed;
// - streaming: the reply arriving token by token over 500 frames, counting
//   the platform's line layouts; every paragraph but the growing one (and
//   one just begun) must be found in the cache.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/brief_run.h"
#include "counting_text_system.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/text/text_shaper.h"
#include "loom/text/text_system.h"
#include "loom/text/window_text_system.h"
#include "testing/pinned_fonts.h"

namespace {

using loom::geometry::Pixels;
namespace text = loom::text;

// Paragraphs ("\n" between them) and whether each is code.
struct Reply {
  std::string text;
  std::vector<bool> code;
};

Reply make_reply(std::size_t bytes) {
  static constexpr const char* kWords[] = {
      "the",   "request", "returns", "a",     "value", "when",   "config",  "file",   "is",    "missing",
      "you",   "can",     "use",     "this",  "instead", "of",   "function", "handles", "errors", "and",
      "retries", "server", "cache",  "data",  "https://example.com/docs/getting-started", "well-known", "(see", "below)",
  };
  static constexpr const char* kCjk[] = {"日本語の文章です。", "設定ファイルが見つからない場合、", "「キャッシュ」を使います。",
                                         "服务器返回数据。", "请求失败时会重试，"};
  static constexpr const char* kEmoji[] = {"👍", "🎉", "👩‍💻", "🇩🇪", "✅", "👋🏽"};
  static constexpr const char* kCode[] = {"for (const auto& item : items) {", "  if (!item.valid()) return Error::Invalid;",
                                          "  total += item.size();", "}", "auto result = co_await client.get(url);"};
  std::mt19937 rng(7);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  Reply reply;
  auto paragraph = [&](std::string p, bool code) {
    if (!reply.text.empty()) reply.text += '\n';
    reply.text += p;
    reply.code.push_back(code);
  };
  auto prose = [&](std::size_t words) {
    std::string p;
    for (std::size_t i = 0; i < words; ++i) {
      if (!p.empty()) p += ' ';
      std::size_t kind = pick(40);
      if (kind == 0) p += kEmoji[pick(std::size(kEmoji))];
      else if (kind == 1) p += kCjk[pick(std::size(kCjk))];
      else p += kWords[pick(std::size(kWords))];
      if (pick(12) == 0) p += pick(2) ? "," : ".";
    }
    return p;
  };
  while (reply.text.size() < bytes) {
    switch (pick(5)) {
      case 0:
        for (std::size_t i = 0, n = 2 + pick(4); i < n; ++i) paragraph("• " + prose(6 + pick(10)), false);
        break;
      case 1:
        for (std::size_t i = 0, n = 3 + pick(5); i < n; ++i) paragraph(kCode[pick(std::size(kCode))], true);
        break;
      case 2: {
        std::string p;
        for (std::size_t i = 0, n = 2 + pick(5); i < n; ++i) p += kCjk[pick(std::size(kCjk))];
        paragraph(p, false);
        break;
      }
      default:
        paragraph(prose(40 + pick(80)), false);
        break;
    }
  }
  return reply;
}

const Reply& reply() {
  static const Reply made = make_reply(30u << 10);
  return made;
}

// The bundled fonts and IBM Plex Sans JP for the CJK, which the sans font
// falls back to.
struct Fonts {
  testing_support::PinnedFonts pinned { QUORVEL_SOURCE_DIR };
  std::shared_ptr<loom_linux::text::test_fonts::CountingTextSystem> platform;
  std::shared_ptr<text::TextSystem> text_system;
  text::FontId sans;
  text::FontId mono;

  Fonts() {
    std::filesystem::copy_file(testing_support::PinnedFonts::plex_folder(QUORVEL_SOURCE_DIR, "IBM-Plex-Sans-JP") /
                                   "hinted/IBMPlexSansJP-Regular.woff",
                               pinned.install_folder() / "IBMPlexSansJP-Regular.woff");
    platform = std::make_shared<loom_linux::text::test_fonts::CountingTextSystem>(
        loom_linux::text::FtTextSystem::create({.fontconfig_file = pinned.config_file().string()}).value());
    text_system = std::make_shared<text::TextSystem>(platform, text::TextSystem::default_fallbacks());
    sans = text_system->font_id({.family = xstd::SharedString(std::string_view("IBM Plex Sans"))});
    mono = text_system->font_id({.family = xstd::SharedString(std::string_view("IBM Plex Mono"))});
  }
};

std::vector<text::LineRun> runs_for(std::size_t len, const Fonts& f);

Fonts& fonts() {
  static Fonts* made = [] {
    static Fonts f;
    // NOTE: the first layout finds the fallback faces through fontconfig;
    // that one-time cost stays out of the figures.
    text::WindowTextSystem window_text(f.text_system);
    text::layout_line_boxes(window_text, xstd::SharedString(reply().text), runs_for(reply().text.size(), f), {});
    return &f;
  }();
  return *made;
}

// Runs over the first `len` bytes of the reply: code paragraphs in the
// monospace font, the rest in the sans one.
std::vector<text::LineRun> runs_for(std::size_t len, const Fonts& f) {
  const Reply& r = reply();
  std::vector<text::LineRun> runs;
  std::size_t start = 0;
  for (std::size_t p = 0; start < len; ++p) {
    std::size_t end = r.text.find('\n', start);
    end = std::min(end == std::string::npos ? r.text.size() : end + 1, len);
    bool code = r.code[p];
    runs.push_back({.len = end - start, .font_id = code ? f.mono : f.sans,
                    .font_size = Pixels(code ? 14.0f : 16.0f), .line_height = Pixels(code ? 20.0f : 24.0f)});
    start = end;
  }
  return runs;
}

std::vector<text::LineRun> runs_for(std::size_t len) { return runs_for(len, fonts()); }

text::ShapeOptions options_for(float width) {
  text::ShapeOptions options;
  options.line_height = Pixels(24);
  options.wrap_width = width;
  return options;
}

void set_counters(benchmark::State& state, const std::vector<text::LineBox>& boxes) {
  std::size_t lines = 0;
  for (const auto& box : boxes) lines += box.state->segments.size();
  state.counters["paragraphs"] = static_cast<double>(boxes.size());
  state.counters["visual_lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply().text.size()));
}

void BM_ShapeAndWrapCold(benchmark::State& state) {
  float width = static_cast<float>(state.range(0));
  xstd::SharedString text(reply().text);
  auto runs = runs_for(reply().text.size());
  auto options = options_for(width);
  std::vector<text::LineBox> boxes;
  for (auto _ : state) {
    text::WindowTextSystem window_text(fonts().text_system);
    boxes = text::layout_line_boxes(window_text, text, runs, options);
    benchmark::DoNotOptimize(boxes.data());
  }
  set_counters(state, boxes);
}

void BM_ShapeAndWrapWarm(benchmark::State& state) {
  float width = static_cast<float>(state.range(0));
  xstd::SharedString text(reply().text);
  auto runs = runs_for(reply().text.size());
  auto options = options_for(width);
  text::WindowTextSystem window_text(fonts().text_system);
  auto boxes = text::layout_line_boxes(window_text, text, runs, options);
  int before = fonts().platform->layout_line_calls;
  for (auto _ : state) {
    window_text.line_cache().finish_frame();
    boxes = text::layout_line_boxes(window_text, text, runs, options);
    benchmark::DoNotOptimize(boxes.data());
  }
  if (fonts().platform->layout_line_calls != before) state.SkipWithError("a warm frame laid a paragraph out again");
  set_counters(state, boxes);
}

// Shaping answered from a table of the lines laid out once, so that the
// time is the line cache's and the wrapping's.
class ShapedOnce : public loom_linux::text::test_fonts::CountingTextSystem {
 public:
  using CountingTextSystem::CountingTextSystem;
  text::Line layout_line(std::string_view line_text, std::span<const text::LineLayoutRun> runs) override {
    auto found = m_lines.find(std::string(line_text));
    if (found != m_lines.end()) return found->second;
    return m_lines.emplace(std::string(line_text), CountingTextSystem::layout_line(line_text, runs)).first->second;
  }

 private:
  std::map<std::string, text::Line, std::less<>> m_lines;
};

void BM_WrapOnly(benchmark::State& state) {
  float width = static_cast<float>(state.range(0));
  xstd::SharedString text(reply().text);
  auto runs = runs_for(reply().text.size());
  auto options = options_for(width);
  auto shaped = std::make_shared<ShapedOnce>(fonts().platform);
  auto text_system = std::make_shared<text::TextSystem>(shaped, text::TextSystem::default_fallbacks());
  {
    text::WindowTextSystem window_text(text_system);
    text::layout_line_boxes(window_text, text, runs, options);
  }
  std::vector<text::LineBox> boxes;
  for (auto _ : state) {
    text::WindowTextSystem window_text(text_system);
    boxes = text::layout_line_boxes(window_text, text, runs, options);
    benchmark::DoNotOptimize(boxes.data());
  }
  set_counters(state, boxes);
}

// Paragraph texts of a prefix of the reply.
std::vector<std::string_view> paragraphs_of(std::string_view prefix) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    std::size_t end = prefix.find('\n', start);
    out.push_back(prefix.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

void BM_StreamingLineCache(benchmark::State& state) {
  constexpr std::size_t kFrames = 500;
  float width = static_cast<float>(state.range(0));
  std::string_view all = reply().text;
  // Token ends: after a space or at a character boundary about four bytes on.
  std::vector<std::size_t> cuts;
  for (std::size_t f = 1; f <= kFrames; ++f) {
    std::size_t at = all.size() * f / kFrames;
    while (at < all.size() && (static_cast<unsigned char>(all[at]) & 0xC0) == 0x80) ++at;
    cuts.push_back(at);
  }
  auto options = options_for(width);
  double lookups = 0;
  double layouts = 0;
  double expected = 0;
  for (auto _ : state) {
    text::WindowTextSystem window_text(fonts().text_system);
    int start_calls = fonts().platform->layout_line_calls;
    std::vector<std::string_view> previous;
    for (std::size_t cut : cuts) {
      std::string_view prefix = all.substr(0, cut);
      auto boxes = text::layout_line_boxes(window_text, xstd::SharedString(prefix), runs_for(cut), options);
      benchmark::DoNotOptimize(boxes.data());
      window_text.line_cache().finish_frame();
      auto now = paragraphs_of(prefix);
      for (std::size_t p = 0; p < now.size(); ++p) {
        lookups += !now[p].empty();
        expected += !now[p].empty() && (p >= previous.size() || previous[p] != now[p]);
      }
      previous = std::move(now);
    }
    layouts += fonts().platform->layout_line_calls - start_calls;
  }
  // Fewer when paragraphs repeat: copies of one text share its layout.
  if (layouts > expected) state.SkipWithError("a finished paragraph was laid out again");
  double runs = static_cast<double>(state.iterations());
  state.counters["frames"] = kFrames;
  state.counters["lookups_per_run"] = lookups / runs;
  state.counters["layouts_per_run"] = layouts / runs;
  state.counters["hit_rate"] = 1.0 - layouts / lookups;
}

}  // namespace

BENCHMARK(BM_ShapeAndWrapCold)->Arg(320)->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeAndWrapWarm)->Arg(320)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapOnly)->Arg(320)->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamingLineCache)->Arg(640)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(3));
