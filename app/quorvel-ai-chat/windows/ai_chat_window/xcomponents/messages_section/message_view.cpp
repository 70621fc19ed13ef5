/*
 * Draws one message as a row, in a user and an assistant form. Both render methods first fetch the
 * row's renderer, then work out the markdown from the message snapshot, and build a column with
 * the text above the action row. The snapshot supplies what is drawn in this frame, while the
 * entity is what the renderer observes for later changes. The user form sits at the right and
 * reveals its actions on hover; the assistant form fills the width and can show a spinner.
 */
#include "windows/ai_chat_window/xcomponents/messages_section/message_view.h"

#include <fmt/format.h>

#include "headless/components/async_pattern/async_pattern.h"
#include "headless/components/kit_style.h"
#include "loom/components/div.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/messages_section/message_rich_text.h"
#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/actions_section.h"
#include "xjson/codec.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section {

using loom::app::App;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
namespace ks = headless::components::kit_style;
namespace actions = xcomponents::actions_section::actions_section;

namespace {

// The level is checked before converting, so a long message is not turned into debug text that
// nobody logs; the result is then empty.
std::string debug_markdown(const std::optional<xstd::SharedString>& markdown) {
  if (!xlog::enabled(xlog::Level::Debug)) return {};
  return xjson::to_debug(markdown);
}

void fill_width(StyleRefinement& s) { s.size.width = Length(DefiniteLength::fraction(1)); }

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<xstd::SharedString>& spinner_frames() {
  static const std::vector<xstd::SharedString> frames {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
  return frames;
}

loom::element::AnyElement UserMessage::render(Window& window, App& app) {
  const auto& m = m_props.message;
  // Fetched even when the message has no content yet, so that the observation is already in place
  // when the first content arrives.
  auto renderer = message_renderer(m_props.id, m_props.entity, kUserMessageTarget, window, app);
  const std::optional<xstd::SharedString> markdown = message_markdown(m);
  if (xlog::enabled(xlog::Level::Debug)) {
    XLOG_DEBUG(kUserMessageTarget, "message_id={}", m.id);
    XLOG_DEBUG(kUserMessageTarget, "content={}", xjson::to_debug(m.content));
    XLOG_DEBUG(kUserMessageTarget, "content_md={}", debug_markdown(markdown));
  }
  const theme::Theme& theme = app.global<theme::Theme>();
  auto bubble = loom::components::div().style([&](StyleRefinement& s) {
    s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = DefiniteLength(FixedLength::rems(1));
    s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_left = s.corner_radii.bottom_right =
        loom::geometry::AbsoluteLength(loom::geometry::rems(1));
    s.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
    // The two looks exclude each other: the shadow look gets an outline and no fill, the other a
    // fill and no outline.
    if (theme.is_shadow_ui()) {
      s.corner_superellipse = 0.5f;
      s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = ks::px_absolute(1);
      color::Hsla border = theme.polychromy().primary;
      // Works on a copy, so the theme's primary colour is unchanged; an alpha of 1 becomes 0.1.
      border.a *= 0.1f;
      s.border_color = border;
    } else {
      s.background = ks::solid(theme::Theme::primary_scale(theme.scales).alpha_step(3));
    }
  });
  // Without markdown the renderer is left unused and the bubble stays empty, though its padding
  // still gives it a size.
  if (markdown) bubble.children.push_back(message_rich_text(*markdown, std::move(renderer)));
  // The action row is hidden rather than left out. A hidden element keeps its place in the layout,
  // so the rows below do not jump when the pointer enters or leaves.
  auto actions_wrapper = loom::components::div()
                             .with_id(loom::element::ElementId::name("actions_section"))
                             .style([](StyleRefinement& s) {
                               s.display = loom::style::Display::Flex;
                               s.flex_direction = loom::style::FlexDirection::RowReverse;
                               s.visibility = loom::style::Visibility::Hidden;
                             })
                             .child(actions::actions_section(m, markdown, m_props.openai, m_props.window_state,
                                                             m_props.app_state, app));
  StyleRefinement shown;
  shown.visibility = loom::style::Visibility::Visible;
  // The group name here must equal the one passed to group() on the root below. If they differ,
  // hovering over the message no longer reveals the actions.
  actions_wrapper.interactivity.group_hover_style =
      std::make_unique<std::pair<xstd::SharedString, StyleRefinement>>(xstd::SharedString("UserMessage"), shown);
  const float gap = theme.space[0];
  auto column = loom::components::div()
                    .style([&](StyleRefinement& s) {
                      s.display = loom::style::Display::Flex;
                      s.flex_direction = loom::style::FlexDirection::Column;
                      // The limit is a share of the root's width, and the root fills its parent:
                      // in a row 1000 px wide the column stops at 700 px, and a short message may
                      // stay narrower.
                      s.max_size.width = Length(DefiniteLength::fraction(kUserBubbleMaxWidth));
                      s.gap.width = s.gap.height = DefiniteLength::pixels(gap);
                    })
                    .child(std::move(bubble).into_element())
                    .child(std::move(actions_wrapper).into_element());
  auto root = loom::components::div();
  // Uses the message id, so message 42 is named "message_42"; the assistant row follows the same
  // pattern.
  root.interactivity.bounds_name = fmt::format("message_{}", m.id);
  return std::move(root)
      .with_id(loom::element::ElementId::integer(static_cast<std::uint64_t>(m.id)))
      .group("UserMessage")
      .style([](StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        // In a reversed row the first child starts at the right edge, which is what puts the
        // column there.
        s.flex_direction = loom::style::FlexDirection::RowReverse;
        fill_width(s);
      })
      .child(std::move(column).into_element())
      .into_element();
}

// Builds the column in reading order: text, spinner, actions. There is no bubble and no hover
// group, so the action row is not hidden here.
loom::element::AnyElement AssistantMessage::render(Window& window, App& app) {
  const auto& m = m_props.message;
  auto renderer = message_renderer(m_props.id, m_props.entity, kAssistantMessageTarget, window, app);
  const std::optional<xstd::SharedString> markdown = message_markdown(m);
  if (xlog::enabled(xlog::Level::Debug)) {
    XLOG_DEBUG(kAssistantMessageTarget, "message_id={}", m.id);
    XLOG_DEBUG(kAssistantMessageTarget, "markdown={}", debug_markdown(markdown));
  }
  const theme::Theme& theme = app.global<theme::Theme>();
  const float gap = theme.space[0];
  auto column = loom::components::div().style([&](StyleRefinement& s) {
    s.padding.left = s.padding.right = DefiniteLength(FixedLength::rems(1));
    s.padding.top = s.padding.bottom = DefiniteLength(FixedLength::rems(0.5f));
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    fill_width(s);
    s.gap.width = s.gap.height = DefiniteLength::pixels(gap);
  });
  // While a reply has no content yet this is skipped, and the spinner below can stand alone above
  // the actions.
  if (markdown) column.children.push_back(message_rich_text(*markdown, std::move(renderer)));
  // Checked anew on each render from the snapshot, so the spinner goes away with the first render
  // whose message is no longer generating. It is added after the text and so stays beneath a
  // growing reply.
  if (actions::is_generating(m)) {
    headless::components::async_pattern::AsyncPattern spinner;
    spinner.frames = spinner_frames();
    column.children.push_back(std::move(spinner).into_element());
  }
  // Added whether or not there is markdown; the optional is passed on as it is, so the action
  // section has to cope with none.
  column.children.push_back(actions::actions_section(m, markdown, m_props.openai, m_props.window_state, m_props.app_state, app));
  auto root = loom::components::div();
  root.interactivity.bounds_name = fmt::format("message_{}", m.id);
  return std::move(root)
      .with_id(loom::element::ElementId::integer(static_cast<std::uint64_t>(m.id)))
      .style([](StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Row;
        s.justify_content = loom::style::AlignContent::FlexStart;
        fill_width(s);
      })
      .child(std::move(column).into_element())
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section
