/*
 * Works out what the two copy commands put on the clipboard and hooks them to the window's action
 * dispatch. Both start from the selection's rich text range: copy_text maps it back to the source
 * and slices that, while copy_rich_text collects the displayed text. The listeners look at the
 * renderer only when the action arrives, so they use the selection of that moment with the layout
 * captured at registration.
 */
#include "headless/components/rich_text/rich_text/xrenderer/copy.h"

#include <algorithm>

#include "headless/actions.h"
#include "headless/components/rich_text/rich_text/rich_text_markup/rich_text_markup_sliceable.h"
#include "loom/app/app.h"
#include "loom/keymap/key_context.h"
#include "xlog/xlog.h"

namespace headless::components::rich_text::rich_text::xrenderer {

namespace {

constexpr std::string_view kTarget = "headless::components::rich_text::rich_text::xrenderer::copy";

// `text` is called with the renderer and the layout and returns an optional string, so both
// commands share one listener.
template <class A, class Text>
void add_listener(const loom::app::Entity<RichTextRenderer>& renderer, const RichTextLayout& layout,
                  loom::window::Window& window, Text text) {
  window.on_action<A>([renderer, layout, text](const A&, loom::window::DispatchPhase phase, loom::window::Window&,
                                               loom::app::App& app) {
    // Acting in one phase only keeps a dispatch that passes through both from writing twice.
    if (phase != loom::window::DispatchPhase::Bubble) return;
    auto copied = app.update_entity(renderer, [&](RichTextRenderer& r, loom::app::Context<RichTextRenderer>&) {
      return text(r, layout);
    });
    // None leaves the clipboard as it is, whereas an empty string is still written.
    if (copied) app.platform().write_clipboard(loom::platform::ClipboardItem::text(std::move(*copied)));
  });
}

}  // namespace

// The renderer must hold a selection state; only the range inside it is optional.
std::optional<std::string> copy_text(const RichTextRenderer& renderer, const RichTextLayout& layout) {
  const auto& selection = renderer.text_selection.get();
  if (!selection->range) return std::nullopt;
  const std::string_view source = renderer.text.get().view();
  const Utf8Range range = xelement::source_utf8_range(layout, selection->range->start.utf8_ix,
                                                      selection->range->end.utf8_ix, source.size());
  // Leaves before the unsigned subtraction below, which would wrap around for an inverted range.
  if (range.end < range.start) return std::string();
  // NOTE: the unclamped mapping can run past the source after the last
  // text item; the slice stops at the source's end.
  const std::size_t start = std::min(range.start, source.size());
  // Both ends get the same limit, so their order holds: 8..14 in a source of 10 bytes becomes
  // 8..10.
  const std::size_t end = std::min(range.end, source.size());
  std::string text(source.substr(start, end - start));
  XLOG_DEBUG(kTarget, "text={}", text);
  return text;
}

std::optional<std::string> copy_rich_text(const RichTextRenderer& renderer, const RichTextLayout& layout) {
  const auto& selection = renderer.text_selection.get();
  if (!selection->range) return std::nullopt;
  return rich_text_markup::displayed_text(layout, renderer.text.get().view(), selection->range->start.utf8_ix,
                                          selection->range->end.utf8_ix);
}

void register_copy_actions(const loom::app::Entity<RichTextRenderer>& renderer, const RichTextLayout& layout,
                           loom::window::Window& window) {
  window.set_key_context(loom::keymap::KeyContext::parse("RichText").value());
  add_listener<::headless::rich_text::Copy>(renderer, layout, window, &copy_text);
  add_listener<::headless::rich_text::CopyRichText>(renderer, layout, window, &copy_rich_text);
}

}  // namespace headless::components::rich_text::rich_text::xrenderer
