/*
 * Checks tooltip views: that each one made is its own entity, which content it holds and which
 * container it is drawn in. The views are built and rendered inside the frame callback of a test
 * window, since building needs the App and rendering the Window too. The container comes from the
 * theme global when that supplies a builder, so the theme is installed before anything is
 * rendered. The base look is read straight from the styled div, without a window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/components/tooltip/tooltip.h"
#include "loom/app/app.h"
#include "loom/text/span.h"
#include "loom/tests/element_fixture.h"
#include "theme/theme.h"

namespace headless::components::tooltip {
namespace {

using loom::app::App;
using loom::window::Window;

// The texts of a tooltip's content.
std::vector<std::string> texts(const Tooltip& tip, Window& w, App& app) {
  // Runs the content builder anew and keeps the elements that are Spans, skipping others. A
  // tooltip without content gives an empty vector.
  std::vector<std::string> out;
  if (!tip.content) return out;
  for (auto& e : (*tip.content)(w, app)) {
    if (auto* s = e.downcast<loom::text::Span>()) out.emplace_back(s->text().view());
  }
  return out;
}

TEST(Tooltip, TwoTooltipsOfOneTextAreTwoEntitiesShowingItOnce) {
  loom::tests::ElementWindow w;
  w.frame([](Window& win, App& app) {
    auto a = text_tooltip("Close", app);
    auto b = text_tooltip("Close", app);
    EXPECT_NE(a.entity_id(), b.entity_id());
    // The view hands out an untyped entity, so it is cast back to Tooltip before its content can
    // be read.
    auto entity = loom::entity::Entity<Tooltip>::from_any(a.entity());
    EXPECT_EQ(texts(entity.read(app), win, app), (std::vector<std::string> {"Close"}));
  });
}

TEST(Tooltip, RendersInTheThemesContainerOrTheBaseLookWithoutOne) {
  loom::tests::ElementWindow w;
  auto calls = std::make_shared<int>(0);
  w.frame([&](Window& win, App& app) {
    theme::Theme theme;
    theme.tooltip_container = std::make_shared<const theme::TooltipContainerBuilder>(
        [calls](loom::components::Div d, Window&, App&) {
          ++*calls;
          return tooltip_container_style(std::move(d));
        });
    app.set_global(std::move(theme));
    auto view = text_tooltip("Close", app);
    (void)view.render(win, app);
    // With a null builder there is nothing to show, yet the theme's container is still applied,
    // which makes the second of the two counted calls.
    auto empty = builder_tooltip(nullptr, app);
    (void)empty.render(win, app);
  });
  EXPECT_EQ(*calls, 2);
}

TEST(Tooltip, TheBaseLookKeepsTextOnOneLineWithHalfARemOfPaddingAtTheSides) {
  const auto box = tooltip_container_style(loom::components::div());
  const auto& s = *box.interactivity.base_style;
  EXPECT_EQ(s.text.white_space, loom::style::WhiteSpace::Nowrap);
  EXPECT_EQ(s.padding.left->value, 0.5f);
  EXPECT_EQ(s.padding.right->value, 0.5f);
  EXPECT_EQ(s.padding.top->value, 0.125f);
  EXPECT_EQ(s.justify_content, loom::style::AlignContent::SpaceBetween);
  ASSERT_EQ(s.box_shadow->size(), 2u);
  EXPECT_EQ(s.box_shadow->at(0).spread_radius.value, -1);
  EXPECT_EQ(s.background->color, (color::Hsla {0, 0, 1, 1}));
}

TEST(Tooltip, TheCloseTooltipBuildsATextTooltipEachTime) {
  loom::tests::ElementWindow w;
  w.frame([](Window& win, App& app) {
    auto builder = close_tooltip();
    auto first = builder(win, app);
    auto second = builder(win, app);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->second);  // not hoverable
  });
}

}  // namespace
}  // namespace headless::components::tooltip
