/*
 * Gives the text input tests a real input without a window. The host shapes text with real fonts,
 * counts the calls the input makes on it and keeps both clipboards in plain fields. The fixture
 * above it owns the clock, the host and the renderer, and lays the text out once before a test
 * begins. Edits then pass the host in, so a test acts on the renderer and reads the outcome from
 * the renderer's state and the host's counters.
 */
#pragma once
// A text input over the bundled fonts: IBM Plex Sans at 16 px on 20 px
// lines, laid out by the real shaper and line cache; a manual clock for the
// undo history; a clipboard of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "headless/components/text_input/xrenderer.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/text/text_shaper.h"
#include "loom/text/window_text_system.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"

namespace headless::tests {

using namespace std::chrono_literals;
using components::text_input::OffsetRange;
using components::text_input::TextInputConfig;
using components::text_input::TextInputRenderer;
using components::text_input::TextLayout;

class FontHost final : public components::text_input::TextInputHost {
 public:
  // The text system reads the config file that the pinned fonts provide, so shaping does not
  // depend on the fonts installed on the machine. The font id is looked up once here and reused by
  // every layout.
  FontHost() {
    auto text_system = loom_linux::text::FtTextSystem::create({.fontconfig_file = m_fonts.config_file().string()});
    if (!text_system) ADD_FAILURE() << text_system.error().display_chain();
    m_platform = std::move(text_system).value();
    m_window_text = std::make_unique<loom::text::WindowTextSystem>(
        std::make_shared<loom::text::TextSystem>(m_platform, loom::text::TextSystem::default_fallbacks()));
    m_font = m_window_text->text_system().font_id(loom::text::Font {.family = xstd::SharedString("IBM Plex Sans")});
  }

  // One run covers the whole text, so its length must equal the text's byte count. The line height
  // goes into the run, the shape options and the result; all three use kLineHeight so that rows
  // and carets agree.
  TextLayout layout(std::string_view text, std::optional<float> wrap_width) override {
    // Tests compare this count before and after an edit to prove how much was laid out again;
    // width_of raises it too.
    ++layouts;
    std::vector<loom::text::LineRun> runs {{.len = text.size(),
                                            .font_id = m_font,
                                            .font_size = loom::geometry::Pixels(16),
                                            .line_height = loom::geometry::Pixels(kLineHeight)}};
    loom::text::ShapeOptions options;
    options.line_height = loom::geometry::Pixels(kLineHeight);
    options.wrap_width = wrap_width;
    return {loom::text::layout_line_boxes(*m_window_text, xstd::SharedString(std::string(text)), runs, options),
            kLineHeight};
  }
  std::uint64_t layout_key() const override { return key; }
  void notify() override { ++notifies; }
  void restart_blink() override { ++blinks; }
  std::optional<loom::platform::ClipboardItem> read_clipboard() override { return clipboard; }
  void write_clipboard(loom::platform::ClipboardItem item) override { clipboard = std::move(item); }
  std::optional<loom::platform::ClipboardItem> read_primary_selection() override { return primary; }
  void write_primary_selection(loom::platform::ClipboardItem item) override { primary = std::move(item); }

  // The width of a text on one line.
  float width_of(std::string_view text) { return layout(text, std::nullopt).line_boxes.at(0).state->size.width.value; }
  loom::text::WindowTextSystem& window_text() { return *m_window_text; }

  static constexpr float kLineHeight = 20;
  int notifies { 0 };
  int blinks { 0 };
  int layouts { 0 };
  std::uint64_t key { 0 };
  std::optional<loom::platform::ClipboardItem> clipboard;
  std::optional<loom::platform::ClipboardItem> primary;

 private:
  // Members are destroyed in reverse order, so the text systems go before the fonts they were
  // built from.
  testing_support::PinnedFonts m_fonts { testing_support::source_dir() };
  std::shared_ptr<loom_linux::text::FtTextSystem> m_platform;
  std::unique_ptr<loom::text::WindowTextSystem> m_window_text;
  loom::text::FontId m_font {};
};

// The renderer's clock captures this, so a copied or moved fixture would still read the time of
// the old object. A test moves time by adding to now.
struct InputFixture {
  std::chrono::steady_clock::time_point now { std::chrono::steady_clock::time_point {} + 1h };
  FontHost host;
  TextInputRenderer input { [this] { return now; } };

  // The configuration comes first because it builds the text; the widths must be set before
  // layout_text uses them. Without a wrap width, lines are aligned within 1000 px. The text
  // argument overwrites any default_value in the given config.
  explicit InputFixture(std::string text = "", TextInputConfig config = {}, std::optional<float> wrap = std::nullopt) {
    config.default_value = xstd::SharedString(std::move(text));
    input.replace_config(std::move(config));
    input.wrap_width = wrap;
    input.alignment_width = wrap.value_or(1000);
    input.layout_text(host);
  }
  // Sets cursor and selection as a test case's starting state.
  void set_state(std::size_t cursor, std::optional<OffsetRange> selection = std::nullopt, bool reversed = false) {
    input.place_cursor(cursor);
    // Without this, a selection left by an earlier step would survive a call that passes none.
    input.clear_selection();
    if (selection) {
      input.select_range(selection->start, selection->end);
      input.selection_state()->reversed = reversed;
    }
  }
  // With no range given, the edit goes to the marked text, else the selection, else the cursor, as
  // a keystroke would.
  void type(std::string_view text) { input.replace_text_in_range(std::nullopt, text, host); }
};

}  // namespace headless::tests
