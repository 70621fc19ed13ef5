#pragma once
// RichText: the text of a chat message as selectable rich text, drawn by
// the kit the Theme names when it is laid out, with the application's own
// images, videos and embedded files (xcomponents/): a tag whose class
// contains "user-content" is shown as the user's attachment (a file chip,
// or nothing for a video), any other as part of a reply (the picture, the
// player). Links open through the platform unless the caller takes them.
//
//   row.child(RichText::from_text("RichText", message_markdown).into_element());
//
// The kit's name is part of the id path of the text's state, so a kit
// switch starts a new selection unless the caller shares one
// (text_selection) or hands over its renderer (renderer), which also keeps
// the converted text.

#include <memory>
#include <optional>
#include <utility>

#include "headless/components/rich_text/rich_text/rich_text.h"
#include "headless/components/rich_text/rich_text/rich_text_builders.h"
#include "loom/components/delegating_element.h"
#include "loom/components/div.h"
#include "loom/element/drawable.h"
#include "theme/theme.h"

namespace quorvel_ui::components::rich_text::rich_text {

namespace hrt = headless::components::rich_text::rich_text;

inline constexpr const char* kComponentName = "quorvel_ui::components::rich_text::rich_text::RichText";
inline constexpr std::string_view kTarget = "quorvel_ui::components::rich_text::rich_text::rich_text";

// The class substring of the user's own attachments.
bool is_user_content(const std::optional<xstd::SharedString>& class_name);

// The application's image, video and embed builders in the look of the
// Theme as it is now.
hrt::RichTextMediaBuilders rich_text_media_builders(const theme::Theme& theme);

class RichText : public loom::components::DelegatingElement {
 public:
  // Not selectable.
  RichText(loom::element::ElementId id, xstd::SharedString text) : m_id(std::move(id)), m_text(std::move(text)) {}
  // Selectable, under the name's id.
  static RichText from_text(xstd::SharedString name, xstd::SharedString text);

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
  RichText&& renderer(loom::app::Entity<hrt::RichTextRenderer> renderer) && {
    m_renderer = std::move(renderer);
    return std::move(*this);
  }

  loom::element::AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }
  std::optional<loom::element::ElementId> id() const { return loom::element::ElementId::name(kComponentName); }
  // Stops the program when the Theme global is missing.
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);

 private:
  loom::element::ElementId m_id;
  xstd::SharedString m_text;
  bool m_selectable { false };
  hrt::LinkClick m_on_link_click;
  std::shared_ptr<hrt::TextSelectionState> m_text_selection;
  std::optional<loom::app::Entity<hrt::RichTextRenderer>> m_renderer;
};

// Appends the rich text to the div's children.
loom::components::Div push_rich_text_child(loom::components::Div div, RichText text);

}  // namespace quorvel_ui::components::rich_text::rich_text
