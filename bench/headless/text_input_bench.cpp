// A text area holding 1 MB in 20,000 lines, on the bundled fonts through the
// real shaper and the window's line cache: one keystroke in the middle with
// its layout and the element's prepaint and paint steps, one frame per
// keystroke; and select all, cut and undo of the whole text.

#include <benchmark/benchmark.h>

#include <chrono>

#include "headless/components/text_input/xaction.h"
#include "headless/components/text_input/xelement_steps.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/text/window_text_system.h"
#include "testing/pinned_fonts.h"

namespace {

using namespace headless::components::text_input;

// Stands in for the window around a text input: it shapes text with the real font system, keeps
// the clipboard in memory, and ignores requests to redraw or to restart the blinking. Area::frame
// calls finish_frame after the paint steps, so the line cache sees the same frame boundaries as it
// would in a window.
class BenchHost final : public TextInputHost {
 public:
  BenchHost() {
    m_platform = loom_linux::text::FtTextSystem::create({.fontconfig_file = m_fonts.config_file().string()}).value();
    m_window_text = std::make_unique<loom::text::WindowTextSystem>(
        std::make_shared<loom::text::TextSystem>(m_platform, loom::text::TextSystem::default_fallbacks()));
    m_font = m_window_text->text_system().font_id(loom::text::Font {.family = xstd::SharedString("IBM Plex Sans")});
  }
  // The whole text becomes one run whose length is in bytes, so it must equal text.size(). The
  // line height of 20 appears in the run, in the options and in the result, and the three have to
  // agree. An empty wrap_width is passed on as it is.
  TextLayout layout(std::string_view text, std::optional<float> wrap_width) override {
    std::vector<loom::text::LineRun> runs {{.len = text.size(),
                                            .font_id = m_font,
                                            .font_size = loom::geometry::Pixels(16),
                                            .line_height = loom::geometry::Pixels(20)}};
    loom::text::ShapeOptions options;
    options.line_height = loom::geometry::Pixels(20);
    options.wrap_width = wrap_width;
    return {loom::text::layout_line_boxes(*m_window_text, xstd::SharedString(std::string(text)), runs, options), 20};
  }
  void notify() override {}
  void restart_blink() override {}
  std::optional<loom::platform::ClipboardItem> read_clipboard() override { return clipboard; }
  void write_clipboard(loom::platform::ClipboardItem item) override { clipboard = std::move(item); }
  void finish_frame() { m_window_text->line_cache().finish_frame(); }

  // Empty until something is cut or copied. Reading returns a copy, so the stored item stays for
  // the next read.
  std::optional<loom::platform::ClipboardItem> clipboard;

 private:
  // Declared before the text systems and therefore destroyed after them, since they are created
  // from its configuration file.
  testing_support::PinnedFonts m_fonts { QUORVEL_SOURCE_DIR };
  std::shared_ptr<loom_linux::text::FtTextSystem> m_platform;
  std::unique_ptr<loom::text::WindowTextSystem> m_window_text;
  loom::text::FontId m_font {};
};

// Each line has 64 fixed bytes, newline included, plus the digits of its number. The digits of 0
// to 19,999 add up to 88,890, so the text is 20,000 * 64 + 88,890 = 1,368,890 bytes. It is pure
// ASCII and ends with a newline.
std::string megabyte() {
  std::string text;
  for (int line = 0; line < 20000; ++line) {
    text += "line ";
    text += std::to_string(line);
    text += " of a long prompt with words to wrap over the area's width\n";
  }
  return text;
}

// Joins the input renderer to its host without a window. The constructor lays out the full text
// once, so the benchmarks start from a drawn area, and time stands still unless a benchmark moves
// now forward.
struct Area {
  std::chrono::steady_clock::time_point now {};
  BenchHost host;
  // The clock lambda reads now through this, so an Area must not be moved or copied to another
  // place.
  TextInputRenderer input { [this] { return now; } };
  xelement::ElementBounds bounds {0, 0, 600, 400};

  Area() {
    TextInputConfig config;
    config.multi_line = true;
    config.default_value = xstd::SharedString(megabyte());
    input.replace_config(std::move(config));
    frame();
  }
  // Runs one frame in the order the steps depend on: the viewport size is set before prepaint,
  // painting follows prepaint, and the line cache is told last, once all shaping for the frame is
  // done.
  void frame() {
    input.viewport_size = {bounds.width, bounds.height};
    xelement::prepaint(bounds, {}, input, host);
    xelement::paint_selection(bounds, input);
    xelement::finish_paint(bounds, true, input, host);
    host.finish_frame();
  }
};

void BM_KeystrokeInTheMiddleOf1MB(benchmark::State& state) {
  Area area;
  // As the text is ASCII, half its size cannot fall inside a multi-byte character.
  area.input.place_cursor(area.input.rope().size() / 2);
  // Draws the moved cursor before timing starts, so the first keystroke does not pay for the jump
  // to the middle.
  area.frame();
  for (auto _ : state) {
    // No range is passed, so the letter goes in where the cursor was placed. Nothing removes it
    // again: the text grows by one byte in each iteration.
    area.input.replace_text_in_range(std::nullopt, "k", area.host);
    area.frame();
    // Gives successive keystrokes different times; otherwise the input would see them all at the
    // same instant.
    area.now += std::chrono::milliseconds(100);
  }
  // Read after the loop, so both counters include the letters typed during the run.
  state.counters["bytes"] = static_cast<double>(area.input.rope().size());
  state.counters["rows"] = static_cast<double>(area.input.visual_row_count());
}
BENCHMARK(BM_KeystrokeInTheMiddleOf1MB)->Unit(benchmark::kMillisecond);

void BM_SelectAllCutUndo1MB(benchmark::State& state) {
  Area area;
  for (auto _ : state) {
    xaction::run(xaction::TextInputCommand::SelectAll, area.input, area.host);
    xaction::run(xaction::TextInputCommand::Cut, area.input, area.host);
    // Undo brings the text back, which lets the next iteration cut the full text again. The
    // emptied area is never drawn, because the only frame comes after the undo.
    xaction::run(xaction::TextInputCommand::Undo, area.input, area.host);
    area.frame();
  }
}
BENCHMARK(BM_SelectAllCutUndo1MB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The same sequence with each step's mean time as a counter, in ms.
void BM_SelectAllCutUndoSteps(benchmark::State& state) {
  Area area;
  double t_sel = 0, t_cut = 0, t_undo = 0, t_frame = 0;
  for (auto _ : state) {
    // Five readings bound four steps. Each reading ends one step and starts the next, so no time
    // between steps is lost.
    auto a = std::chrono::steady_clock::now();
    xaction::run(xaction::TextInputCommand::SelectAll, area.input, area.host);
    auto b = std::chrono::steady_clock::now();
    xaction::run(xaction::TextInputCommand::Cut, area.input, area.host);
    auto c = std::chrono::steady_clock::now();
    xaction::run(xaction::TextInputCommand::Undo, area.input, area.host);
    auto d = std::chrono::steady_clock::now();
    area.frame();
    auto e = std::chrono::steady_clock::now();
    t_sel += std::chrono::duration<double, std::milli>(b - a).count();
    t_cut += std::chrono::duration<double, std::milli>(c - b).count();
    t_undo += std::chrono::duration<double, std::milli>(d - c).count();
    t_frame += std::chrono::duration<double, std::milli>(e - d).count();
  }
  // The sums divided by the iteration count give means: 12 ms summed over 4 iterations is reported
  // as 3.
  double n = static_cast<double>(state.iterations());
  state.counters["sel"] = t_sel / n;
  state.counters["cut"] = t_cut / n;
  state.counters["undo"] = t_undo / n;
  state.counters["frame"] = t_frame / n;
}
BENCHMARK(BM_SelectAllCutUndoSteps)->Unit(benchmark::kMillisecond);
}  // namespace

// The whole element on a test window: the keystroke goes through the key
// dispatch and the focused input's handler, and the frame draws the area
// (layout request, prepaint, paint of the visible rows, selection, cursor).
#include "headless/components/text_area/text_area.h"
#include "headless/xinit.h"
#include "loom/components/div.h"
#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"

namespace {

// Sets up an app, a window and one focused text area, with a frame drawn after each stage. The
// input entity is held here and not by the element, so the text and the cursor outlive each
// rebuilding of the root.
struct AreaWindow {
  testing_support::PinnedFonts fonts { QUORVEL_SOURCE_DIR };
  loom_testing::TestAppContext cx;
  loom::window::AnyWindowHandle handle;
  loom::app::Entity<TextInputRenderer> input;

  AreaWindow() {
    // The real font system is installed before headless::init runs and before the window opens, so
    // both find it in place.
    cx.platform().set_text_system(
        loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()}).value());
    cx.update([](loom::app::App& app) { headless::init(app); });
    input = cx.update([](loom::app::App& app) { return headless::components::text_field::new_text_input_renderer(app); });
    loom::window::WindowBuilder builder;
    // Only a placeholder with an empty renderer; set_root below replaces it with the text area.
    builder.build_root_view = [](loom::window::Window&, loom::app::App&) -> loom::window::Window::Renderer {
      return {};
    };
    handle = cx.update([&](loom::app::App& app) { return app.open_window(std::move(builder)).value(); });
    const std::string text = megabyte();
    update([this, text](loom::window::Window& w, loom::app::App&) {
      // Runs whenever the root is built, so it owns its own copy of the text and reads input
      // through this. Passing the text as default_value is part of the cost of a build.
      w.set_root([this, text](loom::window::Window&, loom::app::App&) {
        auto area = headless::components::text_area::TextArea::new_at_caller();
        // Hands over the existing entity, so every build shows the same text, selection and
        // cursor.
        area.field.renderer = input;
        area.config().default_value = xstd::SharedString(text);
        area.config().base->base_style->size.width = loom::geometry::Length(loom::geometry::px(600));
        area.config().base->base_style->size.height = loom::geometry::Length(loom::geometry::px(400));
        auto root = loom::components::div().style([](loom::style::StyleRefinement& s) {
          // Font, size and line height match BenchHost::layout, and the 600 by 400 area matches
          // Area, which keeps the windowed and windowless results comparable.
          s.text.font_family = xstd::SharedString("IBM Plex Sans");
          s.text.font_size = loom::geometry::AbsoluteLength(loom::geometry::px(16));
          s.text.line_height = loom::geometry::DefiniteLength(loom::geometry::px(20));
        });
        root.children.push_back(std::move(area).into_element());
        return std::move(root).into_element();
      });
      w.request_redraw();
    });
    frame();
    update([this](loom::window::Window& w, loom::app::App& app) {
      // The focus handle is dereferenced, so it must be set by now. Focus comes after the first
      // frame, when the area has been drawn once.
      w.focus(*app.read_entity(input).focus_handle, app);
    });
    frame();
    cx.update([&](loom::app::App& app) {
      app.update_entity(input, [](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
        // The text reaches the input through the element's configuration, so the middle is taken
        // only after frames have been drawn.
        r.place_cursor(r.rope().size() / 2);
      });
    });
    frame();
  }
  ~AreaWindow() {
    // Drops the blink task while the app and the input still exist, then lets the remaining work
    // run out before the members are destroyed.
    cx.update([&](loom::app::App& app) {
      app.update_entity(input, [](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
        r.cursor_state()->blink_task.reset();
      });
    });
    cx.run_until_parked();
  }
  void update(const std::function<void(loom::window::Window&, loom::app::App&)>& f) {
    cx.update([&](loom::app::App& app) {
      app.update_window(handle, [&](loom::window::Window& w, loom::app::App& a) { f(w, a); }).value();
    });
  }
  loom_testing::TestPlatformWindow& window() { return *cx.platform().window(handle); }
  void frame() { window().simulate_frame(); }
  // Sends the key event first and then the text itself, as a platform does with typed characters.
  // The handler is taken out of the window for the call and must be put back, or the next
  // keystroke would find none. Without a handler the text is dropped.
  void type(const char* ch) {
    window().simulate_input(loom::window::KeyDownEvent {{ch, ch, {}}, false, false});
    auto handler = window().take_input_handler();
    if (handler) handler->replace_text_in_range(std::nullopt, ch);
    window().set_input_handler(std::move(handler));
  }
};

void BM_KeystrokeAndFrameOnAWindow1MB(benchmark::State& state) {
  AreaWindow w;
  double typing = 0, drawing = 0;
  for (auto _ : state) {
    auto a = std::chrono::steady_clock::now();
    w.type("k");
    auto b = std::chrono::steady_clock::now();
    w.frame();
    auto c = std::chrono::steady_clock::now();
    typing += std::chrono::duration<double, std::milli>(b - a).count();
    drawing += std::chrono::duration<double, std::milli>(c - b).count();
    // Advanced after the last reading, so any work this sets off stays out of edit_ms and
    // frame_ms, though it still counts in the benchmark's own time.
    w.cx.advance_clock(std::chrono::milliseconds(100));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["edit_ms"] = typing / n;
  state.counters["frame_ms"] = drawing / n;
}
BENCHMARK(BM_KeystrokeAndFrameOnAWindow1MB)->Unit(benchmark::kMillisecond);

}  // namespace
