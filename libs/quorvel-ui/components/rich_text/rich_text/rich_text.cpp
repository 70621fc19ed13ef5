/*
 * Draws rich text through the kit the Theme names, chosen at layout time. A RichText only holds
 * its text, handlers and options; request_layout moves them into the kit's own element, adds the
 * media builders and lays that element out as its child. The builders turn image, video and embed
 * tags into elements, and for images and videos the tag's class name decides between the user's
 * and the assistant's form.
 */
#include "quorvel-ui/components/rich_text/rich_text/rich_text.h"

#include "headless/components/file_url_image.h"
#include "loom/app/app.h"
#include "quorvel-ui/components/kit.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/embed_file_div.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/image_div.h"
#include "quorvel-ui/components/rich_text/rich_text/xcomponents/video_div.h"
#include "radicle/components/rich_text/rich_text.h"
#include "shadow-ui/components/rich_text/rich_text.h"
#include "xlog/xlog.h"

namespace quorvel_ui::components::rich_text::rich_text {

namespace {

using loom::element::AnyElement;
namespace xc = xcomponents;

// Keeps a missing class apart from an empty one in the log: the first reads None, the second
// Some(...) around the empty text.
std::string optional_debug(const std::optional<xstd::SharedString>& text) {
  return text ? "Some(" + text->debug() + ")" : std::string("None");
}

AnyElement rich_text_image(const hrt::ImageTag& tag, const xc::MediaLook& look) {
  // NOTE: a "file://" URL that names no file here reads as the empty
  // image, never as an error shown in the message.
  loom::image::ImageSource source = headless::components::image_tag_source(tag.url);
  XLOG_DEBUG(kTarget, "image_tag={}", hrt::debug(hrt::MarkupTag(tag)));
  // Only the user's form takes the title and style, so `tag.style` must be set on a tag that
  // carries the user class.
  if (is_user_content(tag.class_name)) return xc::user_image_div(tag.url, std::move(source), tag.title, *tag.style, look);
  return xc::assistant_image_div(tag.url, std::move(source), look);
}

AnyElement rich_text_video(const hrt::VideoTag& tag, const xc::MediaLook& look) {
  // The kit only changes what is logged here: the whole tag for Shadow UI, the URL and class
  // otherwise.
  if (look.shadow_ui) {
    XLOG_DEBUG(kTarget, "video_tag={}", hrt::debug(hrt::MarkupTag(tag)));
  } else {
    XLOG_DEBUG(kTarget, "video_tag url={}", tag.url.view());
    XLOG_DEBUG(kTarget, "class={}", optional_debug(tag.class_name));
  }
  // The user's video is given no look, unlike the assistant's below.
  if (is_user_content(tag.class_name)) return xc::user_video_div(loom::components::div(), tag.url).into_element();
  return xc::assistant_video_div(loom::components::div(), tag.url, look);
}

}  // namespace

// A substring test, so "wide user-content" matches, and so does a longer word such as
// "user-contents". No class name counts as not the user's.
bool is_user_content(const std::optional<xstd::SharedString>& class_name) {
  return class_name && class_name->view().find("user-content") != std::string_view::npos;
}

hrt::RichTextMediaBuilders rich_text_media_builders(const theme::Theme& theme) {
  // Worked out once and copied into each builder, so the lambdas do not capture `theme`. The
  // builders keep the look of the kit in force now and must be made again after a switch.
  const xc::MediaLook look = xc::media_look(theme);
  hrt::RichTextMediaBuilders media;
  media.image = [look](const hrt::ImageTag& tag) { return rich_text_image(tag, look); };
  media.video = [look](const hrt::VideoTag& tag) { return rich_text_video(tag, look); };
  media.embed = [look](const hrt::EmbedTag& tag) { return xc::embed_file_div(tag.url, tag.name, *tag.style, look); };
  return media;
}

// The name becomes the element id, and selection is turned on; a caller can still turn it off with
// `selectable(false)`.
RichText RichText::from_text(xstd::SharedString name, xstd::SharedString text) {
  return std::move(RichText(loom::element::ElementId::name(std::move(name)), std::move(text))).selectable(true);
}

// Moves the id, text and handlers out of this object, so one RichText serves a single layout and
// has to be built anew for the next.
std::pair<loom::element::LayoutId, RichText::RequestLayoutState> RichText::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  hrt::RichTextMediaBuilders media = rich_text_media_builders(theme);
  AnyElement kit;
  if (shadow_ui_kit(theme)) {
    auto text = shadow_ui::components::rich_text::RichText::make(std::move(m_id), std::move(m_text));
    text.media = std::move(media);
    // NOTE: the setters work in place on `inner`.
    (void)std::move(text.inner).selectable(m_selectable);
    // Handlers are passed on only when set, which leaves the kit element's own defaults in place
    // otherwise.
    if (m_on_link_click) (void)std::move(text.inner).on_link_click(std::move(m_on_link_click));
    if (m_text_selection) (void)std::move(text.inner).text_selection(std::move(m_text_selection));
    if (m_renderer) (void)std::move(text.inner).renderer(std::move(*m_renderer));
    kit = std::move(text).into_element();
  } else {
    // The same hand-over as above, but through the element's own setters instead of an `inner`
    // one; a new option has to be added to both branches.
    radicle::components::rich_text::RichText text(std::move(m_id), std::move(m_text));
    (void)std::move(text).selectable(m_selectable).media(std::move(media));
    if (m_on_link_click) (void)std::move(text).on_link_click(std::move(m_on_link_click));
    if (m_text_selection) (void)std::move(text).text_selection(std::move(m_text_selection));
    if (m_renderer) (void)std::move(text).renderer(std::move(*m_renderer));
    kit = std::move(text).into_element();
  }
  return layout_child(std::move(kit), window, app);
}

// The text turns into an element here, so its options must be set before the call.
loom::components::Div push_rich_text_child(loom::components::Div div, RichText text) {
  return std::move(div).child(std::move(text).into_element());
}

}  // namespace quorvel_ui::components::rich_text::rich_text
