/*
 * Fills a div supplied by the caller with a video player, or hands it back as it came for the
 * user's own message. Both functions take the div by value and log the URL at debug level. In the
 * reply's box the player handles playback, while a double click on the box goes to the opener from
 * open_source.
 */
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/video_div.h"

#include <string>

#include "headless/components/kit_style.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/open_source.h"
#include "quorvel-ui/components/video_player/video_player.h"
#include "xlog/xlog.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

namespace {
// Each look logs under its own target, so the two can be told apart in the log.
constexpr std::string_view kAssistantTarget = "quorvel_ui::components::rich_text::rich_text::xcomponents::assistant_video_div";
constexpr std::string_view kUserTarget = "quorvel_ui::components::rich_text::rich_text::xcomponents::user_video_div";
namespace ks = headless::components::kit_style;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
}  // namespace

loom::element::AnyElement assistant_video_div(loom::components::Div div, const xstd::SharedString& url, const MediaLook& look) {
  XLOG_DEBUG(kAssistantTarget, "video_url={}", url.view());
  // The player's id comes from a code location and not from the video; the URL is the id of the
  // box around it.
  auto player = video_player::VideoPlayer::make(loom::element::ElementId::code_location()).src(std::string(url.view()));
  // Full width and height of the box; the height works out only together with the flex display set
  // on the box below.
  player.style_mut().size.width = Length(DefiniteLength::fraction(1));
  player.style_mut().size.height = Length(DefiniteLength::fraction(1));
  return std::move(div)
      .with_id(loom::element::ElementId::name(url))
      .style([&](loom::style::StyleRefinement& s) {
        // The width may run from 200 to 400 px, but the height has only a lower limit of 300 px.
        s.min_size.width = ks::px_length(200);
        s.min_size.height = ks::px_length(300);
        s.max_size.width = ks::px_length(400);
        s.background = ks::solid(kVideoBackground);
        set_rounded(s, look.rounded);
        // Clipping keeps the player inside the rounded corners set just above.
        s.overflow.x = loom::style::Overflow::Hidden;
        s.overflow.y = loom::style::Overflow::Hidden;
        // NOTE: a flex box stretches the player to the box's least height;
        // 100 % of a height that only has a minimum would be none.
        s.display = loom::style::Display::Flex;
      })
      .on_click(open_source_on_double_click(url))
      .child(std::move(player).into_element())
      .into_element();
}

// Returns the Div itself and not a finished element, so the caller can still style it or add
// children.
loom::components::Div user_video_div(loom::components::Div div, const xstd::SharedString& url) {
  XLOG_DEBUG(kUserTarget, "video_url={}", url.view());
  return div;
}

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
