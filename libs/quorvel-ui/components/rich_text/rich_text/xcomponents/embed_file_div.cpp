/*
 * Builds the PDF chip from the same pieces as the user's image chip: chip_frame for the outer box,
 * chip_tile for the square and chip_label for the name. The tile is finished first and moved in as
 * the frame's first child, so in the frame's row it stands before the name.
 */
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/embed_file_div.h"

#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/image_div.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/open_source.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

loom::element::AnyElement embed_file_div(const xstd::SharedString& url, const std::optional<xstd::SharedString>& name,
                                         const loom::style::StyleRefinement& tag_style, const MediaLook& look) {
  auto tile = loom::components::div()
                  .style([](loom::style::StyleRefinement& s) {
                    // Sets corners and size limits only, so the colours and the centring below add
                    // to it and replace nothing.
                    chip_tile(s);
                    s.background = headless::components::kit_style::solid(kPdfTileColor);
                    s.text.color = headless::components::kit_style::kWhite;
                    // Flex with both alignments centred puts the icon in the middle of the square.
                    s.display = loom::style::Display::Flex;
                    s.align_items = loom::style::AlignItems::Center;
                    s.justify_content = loom::style::AlignContent::Center;
                  })
                  .child(button::icon_element(tabler_icons::TablerIcon::FileTypePdf));
  return loom::components::div()
      .with_id(loom::element::ElementId::name(url))
      .style([&](loom::style::StyleRefinement& s) { chip_frame(s, look, tag_style); })
      .on_click(open_source_on_click(url))
      .child(std::move(tile).into_element())
      .child(chip_label(name))
      .into_element();
}

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
