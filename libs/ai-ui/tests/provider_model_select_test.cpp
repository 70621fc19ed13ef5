// The model picker in a window of the application's components: the
// trigger's fixed width, label and tooltip; the list it opens over a model
// list entity, searched by typing, narrowed by the kind toggles, its empty
// state, disabled rows with their tooltips, the current model selected,
// the choice by keyboard and by pointer, a fresh filter on reopening, and a
// name wider than the window cut in a list that fits.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai-ui/components/provider_model_select/provider_model_select_content.h"
#include "ai-ui/components/provider_model_select/provider_model_select_trigger.h"
#include "model_fixtures.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "ui_window.h"

namespace provider_model_select_test {

using namespace ai_ui_fixtures;
using loom::app::EntityList;
using quorvel_ui::components::search_select::SearchSelectContent;
using quorvel_ui::tests::App;
using quorvel_ui::tests::middle;
using quorvel_ui::tests::UiWindow;
using quorvel_ui::tests::Window;
namespace pms = ai_ui::components::provider_model_select;
namespace pop = quorvel_ui::components::popover;
namespace hs = headless::components::select;

// The tests rely on these positions: row 1 is the only image model, row 2 is the one preselected
// in the keyboard test, and row 3 is disabled and the only one with a description for a tooltip.
std::vector<ProviderModel> offered() {
  auto open_ai = provider<ProviderKind::OpenAI>("open-ai", "OpenAI");
  auto anthropic = provider<ProviderKind::Anthropic>("anthropic", "Anthropic");
  return {language(open_ai, "gpt-4o", "GPT-4o"), image(open_ai, "gpt-image-1", "GPT Image 1"),
          language(anthropic, "claude-sonnet-4", "Claude Sonnet 4"),
          language(anthropic, "claude-opus-4", "Claude Opus 4", {Modality::Text}, false,
                   "Provide your Anthropic API key in settings to continue")};
}

// Holds the window, the model list and the stored choice that the callbacks read and write. Those
// callbacks capture this, so a Picker must stay where it was built. The window is declared first
// and is therefore destroyed last, after the entity handles that belong to its app.
struct Picker {
  UiWindow w;
  std::optional<loom::app::Entity<EntityList<ProviderModel>>> models;
  std::optional<loom::app::Entity<SearchSelectContent>> content;
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  std::vector<std::pair<std::string, std::string>> chosen;
  // Counts the runs of the content builder, which lets a test tell a fresh content from a reused
  // one.
  int builds = 0;

  // The kit number goes to the window, and 800 by 600 are the bounds the last test measures
  // against.
  explicit Picker(std::uint8_t kit = 0) : w(kit, 800, 600) {
    // The list entity has to exist before the build callback is set, because that callback
    // dereferences it.
    w.with_app([&](App& app) {
      models = app.new_entity<EntityList<ProviderModel>>([](auto&) { return EntityList<ProviderModel> {}; });
      loom::app::rebuild_entity_list(app, *models, offered());
    });
    w.set_build([this](Window&, App& app) {
      std::optional<ProviderModel> selected;
      // The stored pair is looked up anew in each build, so a new choice or a changed list shows
      // after a redraw. A pair that is not in the list leaves the trigger bare.
      for (const auto* m : loom::app::read_entity_list(app, *models))
        if (provider_id && model_id && m->provider_id() == *provider_id && m->model_id() == *model_id) selected = *m;
      auto t = quorvel_ui::components::select::SelectTrigger::make();
      t.inner().bounds_name = "trigger";
      t = pms::provider_model_select_trigger::render(std::move(t), selected ? &*selected : nullptr, app);
      auto root = pop::popover_root_new_select<SearchSelectContent>();
      root.trigger = pop::select_root_trigger<SearchSelectContent>(std::move(t));
      root.content_builder = pop::make_content_builder<SearchSelectContent>([this](Window& win, App& a) {
        ++builds;
        pms::ProviderModelSelectHandler on_select = [this](const xstd::SharedString& p, const xstd::SharedString& m, Window&,
                                                            App&) {
          // The choice is logged for the test and also becomes the current pair, so a later build
          // starts from it.
          chosen.emplace_back(std::string(p.view()), std::string(m.view()));
          provider_id = p;
          model_id = m;
        };
        // The handle is kept for list() and placeholder(); each new opening replaces it with that
        // opening's content.
        content = pms::ProviderModelSelectContent {provider_id, model_id, *models, on_select}.build(win, a);
        return content;
      });
      return loom::components::div()
          .style([](loom::style::StyleRefinement& s) { s.padding.left = loom::geometry::FixedLength::pixels(20); })
          .child(std::move(root).into_element())
          .into_element();
    });
  }
  // Clicks the middle of the drawn trigger, so the window must have been drawn with it before. The
  // frames that follow let the tests find the list's rows by name.
  void open() {
    auto [x, y] = middle(*w.named("trigger"));
    w.click(x, y);
    w.frame();
    w.frame();
  }
  // Returns a copy of the list's state, so a test has to call it again after typing or clicking.
  // The content exists only once open() has run.
  hs::SelectListState list() {
    return w.with_app([&](App& app) { return content->read(app).list->get(); });
  }
  // The model ids of the rows, in order; "(empty)" for the inbox row.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    auto l = list();
    for (std::size_t i = 0; i < l.entries.size(); ++i) {
      const auto& e = l.entries[i];
      if (e.kind == hs::SelectEntry::Kind::Custom) {
        out.push_back("(empty)");
        continue;
      }
      out.push_back(std::to_string(i));
    }
    return out;
  }
  std::string placeholder() {
    return w.with_app([&](App& app) { return std::string(content->read(app).placeholder.value_or(xstd::SharedString()).view()); });
  }
  bool tooltip_shown() {
    bool shown = false;
    w.update([&](Window& win, App&) { shown = win.tooltip_bounds().has_value(); });
    return shown;
  }
};

TEST(ProviderModelSelect, OpensWithEveryModelInOrderAndChoosesByKeyboard) {
  Picker p;
  p.provider_id = xstd::SharedString("anthropic");
  p.model_id = xstd::SharedString("claude-sonnet-4");
  // The pair is read during a build, so setting the fields takes effect only with this redraw.
  p.w.redraw();
  p.open();
  ASSERT_EQ(p.w.overlay_count(), 1u);
  EXPECT_EQ(p.placeholder(), "Search models\u2026");
  EXPECT_EQ(p.list().entries.size(), 4u);
  EXPECT_EQ(p.list().selected_index, 2u) << "the current model's row";
  EXPECT_TRUE(p.list().entries[3].item->disabled);
  // A query narrows the list; the current model is not among the rows.
  p.w.type("gpt");
  // Only the two GPT models remain, since neither Claude name nor "Anthropic" has a g.
  EXPECT_EQ(p.list().entries.size(), 2u);
  EXPECT_EQ(p.list().selected_index, std::nullopt);
  // Two steps down end on GPT Image 1, the second of the two rows left.
  p.w.key("down");
  p.w.key("down");
  p.w.key("enter");
  ASSERT_EQ(p.chosen.size(), 1u);
  EXPECT_EQ(p.chosen[0], (std::pair<std::string, std::string> {"open-ai", "gpt-image-1"})) << "the id, not the name";
  p.w.frame();
  EXPECT_EQ(p.w.overlay_count(), 0u) << "a choice closes the list";
}

TEST(ProviderModelSelect, TogglesKeepTheQueryAndReopeningStartsAfresh) {
  Picker p;
  p.open();
  p.w.type("o");
  const auto with_o = p.list().entries.size();
  ASSERT_EQ(with_o, 4u) << "every name holds an o (OpenAI, Anthropic)";
  auto image_toggle = p.w.named("Image models");
  ASSERT_TRUE(image_toggle);
  auto [x, y] = middle(*image_toggle);
  // Of the four rows that match "o", only GPT Image 1 has an image output.
  p.w.click(x, y);
  p.w.frame();
  EXPECT_EQ(p.list().entries.size(), 1u) << "the image model alone, the query kept";
  // Typing adds to the query that is still there: "o" becomes "ozz", which matches no model.
  p.w.type("zz");
  EXPECT_EQ(p.rows(), std::vector<std::string> {"(empty)"});
  EXPECT_FALSE(p.list().entries[0].selectable()) << "the inbox row cannot be chosen";
  p.w.key("escape");
  p.w.frame();
  ASSERT_EQ(p.w.overlay_count(), 0u);
  p.open();
  // One build for each opening: neither the typing nor the toggle ran the builder again.
  EXPECT_EQ(p.builds, 2);
  EXPECT_EQ(p.list().entries.size(), 4u) << "no query, no toggle";
}

TEST(ProviderModelSelect, ADisabledRowShowsItsReasonAndCannotBeChosen) {
  Picker p;
  p.open();
  // Rows are named by their index, so this is Claude Opus 4, the disabled model.
  auto row = p.w.named("model_row_3");
  ASSERT_TRUE(row);
  auto [x, y] = middle(*row);
  p.w.move_to(x, y);
  // The tooltip appears only after the pointer has rested, so the test moves its clock on by 600
  // ms instead of sleeping.
  p.w.cx.advance_clock(std::chrono::milliseconds(600));
  p.w.frame();
  p.w.frame();
  EXPECT_TRUE(p.tooltip_shown()) << "the description of the disabled model";
  p.w.click(x, y);
  EXPECT_TRUE(p.chosen.empty());
  // The list has to stay open after the click on a disabled row, because the second half of the
  // test goes on in it.
  EXPECT_EQ(p.w.overlay_count(), 1u);
  auto enabled = p.w.named("model_row_0");
  ASSERT_TRUE(enabled);
  auto [ex, ey] = middle(*enabled);
  p.w.move_to(ex, ey);
  // The same wait as above, so a missing tooltip cannot be put down to too short a rest.
  p.w.cx.advance_clock(std::chrono::milliseconds(600));
  p.w.frame();
  EXPECT_FALSE(p.tooltip_shown()) << "a model without description has none";
  p.w.click(ex, ey);
  ASSERT_EQ(p.chosen.size(), 1u);
  EXPECT_EQ(p.chosen[0].second, "gpt-4o");
}

TEST(ProviderModelSelect, TheTriggerKeepsItsWidthAndTellsWhatItIs) {
  for (std::uint8_t kit : {0, 1}) {
    Picker p(kit);
    const float rem = 16;
    auto empty = p.w.named("trigger");
    ASSERT_TRUE(empty);
    // With a rem of 16 px the expected width is 14 * 16 = 224 px.
    EXPECT_FLOAT_EQ(empty->size.width.value, 14 * rem) << "no choice: the kit's chrome only";
    p.w.with_app([&](App& app) {
      loom::app::rebuild_entity_list(app, *p.models,
                                     std::vector<ProviderModel> {language(provider<ProviderKind::OpenAI>("open-ai", "OpenAI"), "long",
                                                                          std::string(120, 'w'))});
    });
    // Both ids must name the new model; otherwise the trigger would stay bare and the second width
    // check would not test a long name.
    p.provider_id = xstd::SharedString("open-ai");
    p.model_id = xstd::SharedString("long");
    p.w.redraw();
    auto long_name = p.w.named("trigger");
    ASSERT_TRUE(long_name);
    EXPECT_FLOAT_EQ(long_name->size.width.value, 14 * rem) << "a long name is cut inside the width";
    auto [x, y] = middle(*long_name);
    p.w.move_to(x, y);
    p.w.cx.advance_clock(std::chrono::milliseconds(600));
    p.w.frame();
    EXPECT_TRUE(p.tooltip_shown()) << "\"Select model\"";
  }
}

// The monochrome sprites drawn within a row's height (glyphs and icons),
// left to right.
std::vector<loom::scene::MonochromeSprite> sprites_in(const loom::scene::Scene& scene,
                                                      const loom::geometry::Bounds<loom::geometry::Pixels>& row) {
  std::vector<loom::scene::MonochromeSprite> out;
  for (const auto& sprite : scene.monochrome_sprites()) {
    // A sprite belongs to the row that holds its vertical middle: in a row from y 100 to 132, one
    // at y 110 with height 12 has its middle at 116 and counts. The x position is not tested, so a
    // sprite drawn past the row's right edge is still returned and can fail the last check of the
    // test below.
    const float y = sprite.bounds.origin.y.value + sprite.bounds.size.height.value / 2;
    if (y >= row.origin.y.value && y <= row.origin.y.value + row.size.height.value) out.push_back(sprite);
  }
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.bounds.origin.x.value < b.bounds.origin.x.value; });
  return out;
}

// Glyphs are told apart by tile size alone, so two different glyphs of equal size count as the
// same. The test below first makes sure that its two marks differ from each other.
bool same_size(const loom::scene::AtlasTile& a, const loom::scene::AtlasTile& b) {
  return a.width == b.width && a.height == b.height;
}

// A model name far wider than the window: the open list stays inside the
// window with its filter toggles, and the row's name is cut with an
// ellipsis, in both kits.
TEST(ProviderModelSelect, AModelNameWiderThanTheWindowIsCutInAListThatFits) {
  for (std::uint8_t kit : {0, 1}) {
    SCOPED_TRACE(int(kit));
    Picker p(kit);
    p.w.with_app([&](App& app) {
      auto open_ai = provider<ProviderKind::OpenAI>("open-ai", "OpenAI");
      // Two rows that differ from each other by one glyph only: a "w",
      // and the ellipsis that cuts a name.
      loom::app::rebuild_entity_list(app, *p.models,
                                     std::vector<ProviderModel> {language(open_ai, "long", std::string(300, 'w')),
                                                                 language(open_ai, "gpt-4o", "GPT-4o"),
                                                                 language(open_ai, "w", "w"),
                                                                 language(open_ai, "dots", "\u2026")});
    });
    p.w.redraw();
    p.open();
    auto row = p.w.named("model_row_0");
    auto short_row = p.w.named("model_row_1");
    ASSERT_TRUE(row);
    ASSERT_TRUE(short_row);
    EXPECT_GE(row->origin.x.value, 0);
    EXPECT_LE(row->origin.x.value + row->size.width.value, 800) << "the list stops at the window's edge";
    // Equal widths show that the long name did not widen its own row alone.
    EXPECT_FLOAT_EQ(short_row->size.width.value, row->size.width.value) << "the rows share the list's width";
    for (const char* name : {"Text models", "Image models", "Video models"}) {
      auto toggle = p.w.named(name);
      ASSERT_TRUE(toggle) << name;
      EXPECT_GE(toggle->origin.x.value, 0) << name;
      EXPECT_LE(toggle->origin.x.value + toggle->size.width.value, 800) << name << " stays inside the window";
      EXPECT_GE(toggle->origin.y.value, 0) << name;
      EXPECT_LE(toggle->origin.y.value + toggle->size.height.value, 600) << name << " stays inside the window";
    }

    // The glyphs of "w" and of the ellipsis: what each of the one-glyph
    // rows draws and the other does not.
    auto w_row = p.w.named("model_row_2");
    auto dots_row = p.w.named("model_row_3");
    ASSERT_TRUE(w_row);
    ASSERT_TRUE(dots_row);
    const auto w_sprites = sprites_in(p.w.scene(), *w_row);
    const auto dots_sprites = sprites_in(p.w.scene(), *dots_row);
    // Returns the tiles of one row whose size does not occur in the other. What both rows draw,
    // such as the provider's icon, cancels out: icon and "w" against icon and ellipsis leaves the
    // "w".
    auto unmatched = [](const auto& in, const auto& other) {
      std::vector<loom::scene::AtlasTile> out;
      for (const auto& s : in) {
        if (std::none_of(other.begin(), other.end(), [&](const auto& o) { return same_size(o.tile, s.tile); })) {
          out.push_back(s.tile);
        }
      }
      return out;
    };
    const auto w_glyph = unmatched(w_sprites, dots_sprites);
    const auto ellipsis = unmatched(dots_sprites, w_sprites);
    // Exactly one tile must be left on each side. The comparisons below read element 0 and need
    // the two sizes to differ.
    ASSERT_EQ(w_glyph.size(), 1u);
    ASSERT_EQ(ellipsis.size(), 1u);

    const auto sprites = sprites_in(p.w.scene(), *row);
    std::size_t ws = 0, marks = 0;
    float last_w = 0, mark_x = 0, right = 0;
    for (const auto& sprite : sprites) {
      const float x = sprite.bounds.origin.x.value;
      // Sprites are sorted by their left edge and vary in width, so the furthest right edge is
      // gathered over all of them rather than read from the last one.
      right = std::max(right, x + sprite.bounds.size.width.value);
      if (same_size(sprite.tile, w_glyph[0])) {
        ++ws;
        // The position of the last "w" is kept to check that the ellipsis comes after it.
        last_w = std::max(last_w, x);
      } else if (same_size(sprite.tile, ellipsis[0])) {
        ++marks;
        mark_x = x;
      }
    }
    // The lower bound shows that a good part of the name is drawn, and the upper one is the full
    // length of 300 letters, which a cut name cannot reach.
    EXPECT_GT(ws, 10u);
    EXPECT_LT(ws, 300u) << "the name is cut";
    EXPECT_EQ(marks, 1u) << "one ellipsis marks the cut";
    EXPECT_GT(mark_x, last_w) << "the ellipsis follows the name's last shown letter";
    EXPECT_LE(right, row->origin.x.value + row->size.width.value) << "nothing drawn past the row";
    p.w.key("escape");
    p.w.frame();
  }
}

}  // namespace provider_model_select_test
