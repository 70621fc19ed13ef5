#pragma once
// An embedded PDF in a message: a file chip with a red tile holding the
// PDF icon beside the file's name, keyed by the file's URL; any click
// opens the file.
//
//   parent.child(embed_file_div(tag.url, tag.name, *tag.style, look));

#include <optional>

#include "loom/element/any_element.h"
#include "loom/style/style.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/media_look.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::rich_text::rich_text::xcomponents {

inline constexpr color::Hsla kPdfTileColor {0, 1, 0.5f, 1};

loom::element::AnyElement embed_file_div(const xstd::SharedString& url, const std::optional<xstd::SharedString>& name,
                                         const loom::style::StyleRefinement& tag_style, const MediaLook& look);

}  // namespace quorvel_ui::components::rich_text::rich_text::xcomponents
