// A 400 KB reply (about 100k tokens) shown by the rich text element on the
// bundled fonts through the real shaper and the window's line cache:
// streamed in 500 pieces with a frame after each (conversion and layout per
// piece), a drag move's hit test and mappings over the laid-out reply, and
// both copy commands over all of it.
// A 2 MB reply of short paragraphs grown a batch a frame: its last frame,
// what the process grew by and a frame once it is done; the same reply
// opened whole: its slowest frame and what the process grew by; a 1 MB
// reply in one paragraph grown a kilobyte a frame: its last and slowest
// frames and what the process grew by.
// Targets: a drag move under 5 µs, copying the whole reply under 5 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

#include "bench_window.h"
#include "chat_corpus.h"
#include "common/brief_run.h"
#include "common/proc_value.h"
#include "headless/components/rich_text/rich_text/rich_text.h"
#include "headless/components/rich_text/rich_text/rich_text_markup/rich_text_markup_sliceable.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_blocks.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"

namespace {

namespace rt = headless::components::rich_text::rich_text;
using rich_text_bench::BenchWindow;
using rich_text_bench::column;

const std::string& reply() {
  static const std::string text = markdown_bench::chat_corpus(400u << 10);
  return text;
}

// The reply laid out once, as the mouse handlers see it.
struct LaidOutReply {
  BenchWindow window;
  rt::xelement::RichTextLayout layout;

  LaidOutReply() {
    const std::string& text = reply();
    auto markups = std::make_shared<const std::vector<rt::RichTextMarkup>>(rt::markdown::markdown_to_markup(text));
    auto blocks = std::make_shared<std::vector<rt::xelement::RichTextSpanLayout>>();
    auto links = std::make_shared<std::vector<rt::SpanLink>>();
    window.draw([=](loom::window::Window&, loom::app::App&) {
      auto built = rt::xelement::build_rich_text(*markups, text, {}, {});
      *blocks = built.blocks;
      *links = built.links;
      return column(std::move(built.root));
    });
    layout = rt::xelement::RichTextLayout(markups, *blocks, *links);
  }
  float height() const {
    const auto& last = layout.rich_text_span_layouts().back().span_layout->bounds;
    return last.origin.y.value + last.size.height.value;
  }
  std::size_t rich_end() const { return layout.text_text_rich_ranges().back().end.rich_text_utf8_ix; }
};

LaidOutReply& laid_out() {
  static LaidOutReply reply;
  return reply;
}

void BM_StreamedReplyFramePerPiece(benchmark::State& state) {
  const std::string& text = reply();
  constexpr std::size_t kPieces = 500;
  double slowest = 0, last = 0, total = 0;
  for (auto _ : state) {
    BenchWindow window;
    for (std::size_t piece = 1; piece <= kPieces; ++piece) {
      xstd::SharedString prefix {std::string(std::string_view(text).substr(0, text.size() * piece / kPieces))};
      const auto started = std::chrono::steady_clock::now();
      window.draw([prefix](loom::window::Window&, loom::app::App&) {
        return column(rt::RichText(loom::element::ElementId::name("reply"), prefix).into_element());
      });
      last = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      slowest = std::max(slowest, last);
      total += last;
    }
  }
  state.counters["per_piece_ms"] = total / kPieces;
  state.counters["slowest_ms"] = slowest;
  state.counters["last_ms"] = last;
}
BENCHMARK(BM_StreamedReplyFramePerPiece)->Unit(benchmark::kMillisecond)->Iterations(brief_run::iterations(1));

// A reply grown by `piece` `per_frame` times a frame until it holds
// `bytes`, in a window the size of a small chat view.
struct GrownReply {
  std::string text;
  double last_frame_ms = 0;
  double slowest_frame_ms = 0;
  double resident_growth_mb = 0;
};
GrownReply grow_reply(BenchWindow& window, const std::string& piece, std::size_t per_frame, std::size_t bytes) {
  GrownReply out;
  const std::int64_t before = proc_value::read("/proc/self/status", "VmRSS:");
  while (out.text.size() < bytes) {
    for (std::size_t i = 0; i < per_frame; ++i) out.text += piece;
    xstd::SharedString shown {out.text};
    const auto started = std::chrono::steady_clock::now();
    window.draw([shown](loom::window::Window&, loom::app::App&) {
      return column(rt::RichText(loom::element::ElementId::name("reply"), shown).into_element());
    });
    out.last_frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    out.slowest_frame_ms = std::max(out.slowest_frame_ms, out.last_frame_ms);
  }
  out.resident_growth_mb = static_cast<double>(proc_value::read("/proc/self/status", "VmRSS:") - before) / 1024;
  return out;
}

// A reply that runs on in short paragraphs (as a model that repeats itself
// does), a batch of them a frame: what a frame costs and what the process
// holds once the reply is long.
void BM_LongReplyOfShortParagraphs(benchmark::State& state) {
  const std::size_t bytes = brief_run::amount<std::size_t>(2u << 20, 64u << 10);
  GrownReply grown;
  double redraw = 0;
  for (auto _ : state) {
    BenchWindow window(800, 600);
    grown = grow_reply(window, "The same sentence comes again and again here.\n\n", 40, bytes);
    // The reply done: frames that change nothing in it (another part of
    // the window moving).
    xstd::SharedString done {grown.text};
    auto root = [done](loom::window::Window&, loom::app::App&) {
      return column(rt::RichText(loom::element::ElementId::name("reply"), done).into_element());
    };
    window.draw(root);
    constexpr int kRedraws = 20;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kRedraws; ++i) window.draw(root);
    redraw = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() / kRedraws;
  }
  state.counters["done_redraw_ms"] = redraw;
  state.counters["last_frame_ms"] = grown.last_frame_ms;
  state.counters["resident_growth_mb"] = grown.resident_growth_mb;
}
BENCHMARK(BM_LongReplyOfShortParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);

// A reply that runs on without a paragraph break (a model repeating a
// phrase), a kilobyte a frame: what a frame costs once the one paragraph is
// long, and what the process grew by.
void BM_LongReplyInOneParagraph(benchmark::State& state) {
  const std::size_t bytes = brief_run::amount<std::size_t>(1u << 20, 32u << 10);
  GrownReply grown;
  for (auto _ : state) {
    BenchWindow window(800, 600);
    grown = grow_reply(window, "lorem ipsum dolor sit amet ", 40, bytes);
  }
  state.counters["last_frame_ms"] = grown.last_frame_ms;
  state.counters["slowest_frame_ms"] = grown.slowest_frame_ms;
  state.counters["resident_growth_mb"] = grown.resident_growth_mb;
}
BENCHMARK(BM_LongReplyInOneParagraph)->Unit(benchmark::kMillisecond)->Iterations(1);

// A finished reply of the same kind opened: a fresh window showing it whole,
// frame after frame until every block was built (a long text comes a part
// a frame): the slowest of those frames and what the process grew by.
void BM_OpenLongReplyOfShortParagraphs(benchmark::State& state) {
  const std::size_t bytes = brief_run::amount<std::size_t>(2u << 20, 64u << 10);
  const std::string paragraph = "The same sentence comes again and again here.\n\n";
  std::string text;
  while (text.size() < bytes) text += paragraph;
  const xstd::SharedString done {text};
  // Enough frames for a part of a couple of thousand blocks each.
  const int frames = static_cast<int>(bytes / paragraph.size() / 2000) + 3;
  double slowest = 0;
  std::int64_t grown_kb = 0;
  for (auto _ : state) {
    const std::int64_t before = proc_value::read("/proc/self/status", "VmRSS:");
    BenchWindow window(800, 600);
    for (int i = 0; i < frames; ++i) {
      const auto started = std::chrono::steady_clock::now();
      window.draw([done](loom::window::Window&, loom::app::App&) {
        return column(rt::RichText(loom::element::ElementId::name("reply"), done).into_element());
      });
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    grown_kb = proc_value::read("/proc/self/status", "VmRSS:") - before;
  }
  state.counters["slowest_frame_ms"] = slowest;
  state.counters["resident_growth_mb"] = static_cast<double>(grown_kb) / 1024;
}
BENCHMARK(BM_OpenLongReplyOfShortParagraphs)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of the whole reply with nothing changed (every block reused,
// once the first frames built them all).
void BM_RedrawUnchangedReply(benchmark::State& state) {
  BenchWindow window;
  xstd::SharedString text {reply()};
  auto build = [text](loom::window::Window&, loom::app::App&) {
    return column(rt::RichText(loom::element::ElementId::name("reply"), text).into_element());
  };
  for (int i = 0; i < 4; ++i) window.draw(build);
  for (auto _ : state) window.draw(build);
}
BENCHMARK(BM_RedrawUnchangedReply)->Unit(benchmark::kMillisecond);

// What a drag move asks: the index under the pointer, its caret, and its
// source position.
void BM_DragMoveHitTestAndMapping(benchmark::State& state) {
  LaidOutReply& r = laid_out();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> ys(0, r.height()), xs(0, 800);
  std::vector<loom::geometry::Point<loom::geometry::Pixels>> points;
  for (int i = 0; i < 1024; ++i) points.push_back({loom::geometry::px(xs(random)), loom::geometry::px(ys(random))});
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = points[i++ & 1023];
    const std::size_t ix = r.layout.rich_text_utf8_ix_for_position(p);
    benchmark::DoNotOptimize(r.layout.position_for_rich_text_utf8_ix(ix));
    benchmark::DoNotOptimize(r.layout.utf8_ix_for_rich_text_utf8_ix(ix, false));
  }
}
BENCHMARK(BM_DragMoveHitTestAndMapping)->Unit(benchmark::kMicrosecond);

void BM_LinkUnderPointer(benchmark::State& state) {
  LaidOutReply& r = laid_out();
  std::mt19937 random(9);
  std::uniform_real_distribution<float> ys(0, r.height()), xs(0, 800);
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.layout.span_link_at({loom::geometry::px(xs(random)), loom::geometry::px(ys(random))}));
  }
}
BENCHMARK(BM_LinkUnderPointer)->Unit(benchmark::kMicrosecond);

void BM_CopyWholeReplyAsSource(benchmark::State& state) {
  LaidOutReply& r = laid_out();
  const std::string& text = reply();
  for (auto _ : state) {
    auto range = rt::xelement::source_utf8_range(r.layout, 0, r.rich_end(), text.size());
    benchmark::DoNotOptimize(std::string(text.substr(range.start, std::min(range.end, text.size()) - range.start)));
  }
}
BENCHMARK(BM_CopyWholeReplyAsSource)->Unit(benchmark::kMillisecond);

void BM_CopyWholeReplyAsDisplayedText(benchmark::State& state) {
  LaidOutReply& r = laid_out();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt::rich_text_markup::displayed_text(r.layout, reply(), 0, r.rich_end()));
  }
}
BENCHMARK(BM_CopyWholeReplyAsDisplayedText)->Unit(benchmark::kMillisecond);

}  // namespace
