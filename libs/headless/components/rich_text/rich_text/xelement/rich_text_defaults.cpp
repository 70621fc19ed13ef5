/*
 * Builds the fallback elements for videos, embedded files, task markers and inline formulas, each
 * from the tag or text it is given, with no state kept between calls. Text is held to one line in
 * two ways: a bare span with nowrap, or the one_line() box where a style or a child element needs
 * one.
 */
#include "headless/components/rich_text/rich_text/xelement/rich_text_defaults.h"

#include <string>

#include "headless/components/button/button.h"
#include "headless/components/video_player/video_player.h"
#include "loom/components/div.h"
#include "loom/text/span.h"

namespace headless::components::rich_text::rich_text::xelement {

namespace {

using loom::element::AnyElement;
using loom::element::ElementId;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;

button::Button text_button(const char* id, const char* label) {
  return std::move(button::Button::make(ElementId::name(xstd::SharedString(std::string_view(id)))))
      .child(loom::text::span(xstd::SharedString(std::string_view(label))));
}

// Nowrap and the zero shrink work together: the first stops the text from breaking, the second
// keeps a flex parent from squeezing the box below its content's width.
loom::components::Div one_line() {
  return loom::components::div().style([](StyleRefinement& s) {
    s.text.white_space = loom::style::WhiteSpace::Nowrap;
    s.flex_shrink = 0.0f;
  });
}

// NOTE: one span, no box: a reply may hold thousands of formulas.
AnyElement unwrapped_text(xstd::SharedString text) {
  return loom::text::Span(std::move(text)).white_space(loom::style::WhiteSpace::Nowrap).into_element();
}

}  // namespace

AnyElement default_video(const VideoTag& tag) {
  // The URL is the element's id, so the player keeps its id from build to build as long as the URL
  // stays.
  auto player = video_player::VideoPlayer::make(ElementId::name(tag.url));
  StyleRefinement& s = *player.props.base->base_style;
  s.size.width = Length(DefiniteLength::fraction(1));
  s.aspect_ratio = 16.0f / 9.0f;
  // Refined last, so a width or ratio given by the tag wins over the two defaults above.
  s.refine(*tag.style);
  player.props.source = std::string(tag.url.view());
  player.props.play_button = text_button("play", "Play");
  player.props.pause_button = text_button("pause", "Pause");
  return std::move(player).into_element();
}

AnyElement default_embed(const EmbedTag& tag) {
  const xstd::SharedString label = tag.name ? *tag.name : tag.url;
  return one_line()
      .style([&](StyleRefinement& s) {
        // Set before the tag's style for the same reason: the tag may choose another overflow.
        s.overflow.x = loom::style::Overflow::Hidden;
        s.refine(*tag.style);
      })
      .child(loom::text::span(label))
      .into_element();
}

AnyElement default_task_list_marker(bool checked) {
  return unwrapped_text(xstd::SharedString(std::string_view(checked ? "\u2611 " : "\u2610 ")));
}

AnyElement default_inline_math(std::string_view source) { return unwrapped_text(xstd::SharedString(std::string(source))); }

AnyElement unwrapped(AnyElement element) { return one_line().child(std::move(element)).into_element(); }

}  // namespace headless::components::rich_text::rich_text::xelement
