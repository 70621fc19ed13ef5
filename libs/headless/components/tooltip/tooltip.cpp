/*
 * Makes tooltip views and draws their box. The public functions turn a text or a content builder
 * into a Tooltip entity, with text first wrapped in a builder so that both take the same path. At
 * render the theme supplies the box, or the base look does when the theme has none, and the
 * builder's elements are moved into it.
 */
#include "headless/components/tooltip/tooltip.h"

#include "loom/app/app.h"
#include "loom/components/any_view_render.h"
#include "loom/text/span.h"
#include "theme/theme.h"

namespace headless::components::tooltip {

namespace {
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::geometry::px;
using loom::geometry::rems;

loom::components::AnyView new_tooltip(ContentBuilder content, loom::app::App& app) {
  auto entity = app.new_entity<Tooltip>([](loom::app::Context<Tooltip>&) { return Tooltip {}; });
  app.update_entity(entity, [&](Tooltip& t, loom::app::Context<Tooltip>&) { t.content = std::move(content); });
  return loom::components::AnyView::from(entity);
}

ContentBuilder text_content(xstd::SharedString text) {
  // The function makes a new span at each call, because render moves the elements into the box and
  // cannot use them twice.
  return std::make_shared<const std::function<std::vector<loom::element::AnyElement>(loom::window::Window&, loom::app::App&)>>(
      [text = std::move(text)](loom::window::Window&, loom::app::App&) {
        std::vector<loom::element::AnyElement> out;
        out.push_back(loom::text::span(text));
        return out;
      });
}
}  // namespace

loom::components::Div tooltip_container_style(loom::components::Div div) {
  auto& s = *div.interactivity.base_style;
  s.background = loom::style::Background::solid(color::Hsla {0, 0, 1, 1});
  s.display = loom::style::Display::Flex;
  s.align_items = loom::style::AlignItems::Center;
  s.justify_content = loom::style::AlignContent::Center;
  const Length margin(loom::geometry::FixedLength(rems(0.75f)));
  s.margin = {margin, margin, margin, margin};
  const color::Hsla shade {0, 0, 0, 0.1f};
  s.box_shadow = std::vector<loom::style::BoxShadow> {
      {px(6), shade, false, {px(0), px(4)}, px(-1)},
      {px(4), shade, false, {px(0), px(2)}, px(-2)},
  };
  s.justify_content = loom::style::AlignContent::SpaceBetween;
  const DefiniteLength vertical(loom::geometry::FixedLength(rems(0.125f)));
  const DefiniteLength horizontal(loom::geometry::FixedLength(rems(0.5f)));
  // Vertical and horizontal alternate around the box; at a rem of 16 px they come to 2 px and 8
  // px.
  s.padding = {vertical, horizontal, vertical, horizontal};
  s.text.font_size = loom::geometry::FixedLength(rems(0.875f));
  s.text.white_space = loom::style::WhiteSpace::Nowrap;
  return div;
}

loom::element::AnyElement Tooltip::render(loom::window::Window& window, loom::app::App& app) {
  // Copying the shared pointer keeps the builder alive through its own call, even if the tooltip's
  // content is replaced meanwhile.
  const ContentBuilder builder = content;
  // Looked up at every render, so a changed theme takes effect at the next one. A theme's
  // container starts from a bare div and gets none of the base look unless it applies that itself.
  const auto& container = app.global<theme::Theme>().tooltip_container;
  loom::components::Div box = container ? (*container)(loom::components::div(), window, app)
                                        : tooltip_container_style(loom::components::div());
  // Without a builder the box is drawn empty.
  if (builder) {
    for (auto& element : (*builder)(window, app)) box.children.push_back(std::move(element));
  }
  // The plain outer div gives the box a parent within the view, so the box's margin is not set on
  // the view's root element.
  return loom::components::div().child(std::move(box).into_element()).into_element();
}

loom::components::AnyView text_tooltip(xstd::SharedString text, loom::app::App& app) {
  return new_tooltip(text_content(std::move(text)), app);
}

loom::components::AnyView builder_tooltip(ContentBuilder content, loom::app::App& app) {
  return new_tooltip(std::move(content), app);
}

loom::tooltip::TooltipBuilder text_tooltip_builder(xstd::SharedString text) {
  return [text = std::move(text)](loom::window::Window&, loom::app::App& app)
             -> std::optional<std::pair<loom::window::ViewBuilder, bool>> {
    // The text is copied and not moved, since the same builder can be asked again.
    return std::pair(text_tooltip(text, app).builder(), false);
  };
}

loom::tooltip::TooltipBuilder close_tooltip() { return text_tooltip_builder(xstd::SharedString("Close")); }

}  // namespace headless::components::tooltip
