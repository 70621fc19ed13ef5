#pragma once
// The "Shadow UI" rich text: the headless rich text with the kit's builders
// for each kind of block, taken from the Theme at every layout, so a change
// of scheme or mode shows on the next frame.
//
//   parent.child(shadow_ui::components::rich_text::RichText::make(ElementId::name("reply-7"), text)
//                    .into_element());
//
// The application may also install the builders on its own rich text
// element with shadow_ui_rich_text_builders.

#include <memory>
#include <optional>

#include "headless/components/rich_text/rich_text/rich_text.h"
#include "headless/components/rich_text/rich_text/rich_text_builders.h"
#include "loom/components/delegating_element.h"
#include "theme/theme.h"

namespace shadow_ui::components::rich_text {

namespace hrt = headless::components::rich_text::rich_text;

// The builders, in the headless slots, from the Theme's current scheme:
// headings by level (2 rem down to 0.875 rem, bold, 0.5 rem below),
// blockquotes with a 2 px muted 6 left rule, tables framed in muted 6 with
// rules under every row and right of every column but the last, a muted 3
// head row, code blocks (see code_block.h), images of 200 to 400 px, the
// link style, and the math formulas' source.
hrt::RichTextBuilders shadow_ui_rich_text_builders(const theme::Theme& theme);

struct CodeBlockCells;
// The same, with code blocks that take over the highlighting of the code
// block at their place in the last frame (kept by the caller in `cells`).
hrt::RichTextBuilders shadow_ui_rich_text_builders(const theme::Theme& theme, std::shared_ptr<CodeBlockCells> cells);

// Alpha step 5 of the active scheme's primary scale.
color::Hsla shadow_ui_selection_color(const theme::Theme& theme);

class RichText : public loom::components::DelegatingElement {
 public:
  hrt::RichText inner;
  // The caller's images, videos and embedded files over the kit's; no
  // video shows without the caller's builder.
  hrt::RichTextMediaBuilders media;

  static RichText make(loom::element::ElementId id, xstd::SharedString text);
  loom::element::AnyElement into_element() &&;

  std::optional<loom::element::ElementId> id() const;
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);

 private:
  explicit RichText(hrt::RichText r) : inner(std::move(r)) {}
};

}  // namespace shadow_ui::components::rich_text
