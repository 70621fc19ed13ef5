#pragma once
// RichTextRenderer: the persistent state of one rich text element (kept in
// the window's element state): its inputs of the frame, the selection, the
// link under the last press and the pending autoscroll. Its mouse handlers
// (xrenderer/mouse.cpp) and autoscroll step (xrenderer/autoscroll.cpp) only
// read the frame's RichTextLayout.

#include <cstddef>
#include <memory>
#include <optional>

#include "headless/components/defaultable.h"
#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_layout.h"
#include "loom/focus/focus_handle.h"
#include "loom/window/mouse_event.h"
#include "loom/window/window.h"
#include "text/text_selection/text_selection_state.h"
#include "xstd/shared_string.h"

namespace loom::app {
template <class T>
class Context;
}

namespace headless::components::rich_text::rich_text {

struct RichTextSource;
using xelement::RichTextLayout;
using TextSelectionState = text::text_selection::TextSelectionState;

struct RichTextRenderer {
  using Cx = loom::app::Context<RichTextRenderer>;
  using Phase = loom::window::DispatchPhase;

  std::optional<std::size_t> autoscroll_utf8_ix;
  Defaultable<xstd::SharedString> text;
  std::optional<SpanLink> pressed_link;
  Defaultable<loom::focus::FocusHandle> focus_handle;
  Defaultable<RichTextMarkups> rich_text_markups;
  Defaultable<std::shared_ptr<TextSelectionState>> text_selection;
  bool is_selectable { true };
  // The source its holder writes (set_text), with its markup and blocks;
  // none while the element keeps its own.
  std::shared_ptr<RichTextSource> source;

  // A new text from the renderer's holder: converted here, once, from
  // where it changed; the element shows it at its next layout. False when
  // it is the text the renderer has.
  bool set_text(xstd::SharedString new_text);

  // `hovered`: whether the element's hitbox is under the pointer.
  void on_mouse_down(const loom::window::MouseDownEvent& event, Phase phase, bool hovered,
                     const RichTextLayout& layout, loom::window::Window& window, Cx& cx);
  void on_mouse_move(const loom::window::MouseMoveEvent& event, Phase phase, bool hovered, bool is_link_hovered,
                     const RichTextLayout& layout, loom::window::Window& window, Cx& cx);
  // The url of the link clicked by this release, if any; the element opens
  // it (its callback, else the platform) once the renderer is released.
  std::optional<xstd::SharedString> on_mouse_up(const loom::window::MouseUpEvent& event, Phase phase,
                                                const RichTextLayout& layout, loom::window::Window& window, Cx& cx);
  // The prepaint step: scrolls the nearest scroll container to the index a
  // drag left, once.
  void autoscroll(const RichTextLayout& layout, loom::window::Window& window);

 private:
  void select(const loom::window::MouseDownEvent& event, const RichTextLayout& layout);
};

}  // namespace headless::components::rich_text::rich_text
