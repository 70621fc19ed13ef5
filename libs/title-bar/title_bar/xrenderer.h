#pragma once
// TitleBarRenderer: what a title bar keeps between frames, in the window's
// element state under (its id, "renderer_entity"): whether the left button
// went down on the bar and has not come up, so that moves drag the window.

namespace title_bar::title_bar {

struct TitleBarRenderer {
  bool should_move { false };
};

}  // namespace title_bar::title_bar
