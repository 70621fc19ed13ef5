#pragma once
// The "Radicle" rich text: the headless rich text given the kit's builders
// (headings, paragraphs, block quotes, tables, images, code blocks), the
// inline code and link styles and the selection colour, all taken from the
// Theme at every layout, so a change of mode or accent shows on the next
// frame.
//
//   parent.child(radicle::components::rich_text::RichText(ElementId::name("message-7"), reply_text)
//                    .into_element());

#include <memory>
#include <optional>
#include <utility>

#include "headless/components/component.h"
#include "headless/components/rich_text/rich_text/rich_text.h"
#include "theme/theme.h"

namespace radicle::components::rich_text {

namespace hrt = headless::components::rich_text::rich_text;

// The builders for text laid out at `font_size` pixels (the size block
// quotes measure their border and padding by).
hrt::RichTextBuilders radicle_rich_text_builders(const theme::Theme& theme, float font_size);
struct CodeCells;
// The same, the code blocks taking their highlighting over from the last
// frame's blocks in `code_cells` where their text and language are the same.
hrt::RichTextBuilders radicle_rich_text_builders(const theme::Theme& theme, float font_size,
                                                 std::shared_ptr<CodeCells> code_cells);

// Accent a5.
color::Hsla radicle_selection_color(const theme::Theme& theme);

// The table cell's box: padding 8 px, 1/N of its row, the column's
// alignment (none or left: left; no entry: inherited), a right rule in gray
// step 3 unless it is the last column.
loom::style::StyleRefinement radicle_table_cell_style(const hrt::RichTextCellInfo& cell, const theme::Theme& theme);

class RichText : public headless::components::Component<RichText> {
 public:
  RichText(loom::element::ElementId id, xstd::SharedString text) : m_id(std::move(id)), m_text(std::move(text)) {}

  RichText&& selectable(bool selectable) && {
    m_selectable = selectable;
    return std::move(*this);
  }
  RichText&& on_link_click(hrt::LinkClick callback) && {
    m_on_link_click = std::move(callback);
    return std::move(*this);
  }
  RichText&& text_selection(std::shared_ptr<hrt::TextSelectionState> selection) && {
    m_text_selection = std::move(selection);
    return std::move(*this);
  }
  // The caller's renderer: its text, selection and focus outlast a kit
  // switch (headless RichText::renderer).
  RichText&& renderer(loom::app::Entity<hrt::RichTextRenderer> renderer) && {
    m_renderer = std::move(renderer);
    return std::move(*this);
  }
  // The caller's images, videos and embedded files over the kit's; no
  // video shows without the caller's builder.
  RichText&& media(hrt::RichTextMediaBuilders media) && {
    m_media = std::move(media);
    return std::move(*this);
  }

  std::optional<loom::element::ElementId> id() const;
  // Stops the program when the Theme global is missing.
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  xstd::SharedString m_text;
  bool m_selectable { true };
  hrt::LinkClick m_on_link_click;
  std::shared_ptr<hrt::TextSelectionState> m_text_selection;
  std::optional<loom::app::Entity<hrt::RichTextRenderer>> m_renderer;
  hrt::RichTextMediaBuilders m_media;
};

}  // namespace radicle::components::rich_text
