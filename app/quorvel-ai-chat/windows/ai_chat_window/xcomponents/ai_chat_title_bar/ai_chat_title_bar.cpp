/*
 * Builds the chat window's title bar as a left and a right group of buttons inside one row. render
 * first reads what it needs from the window state, the open conversation and the theme, then makes
 * each button with icon_button and attaches its click handler or popover. Which buttons the right
 * group holds depends on whether a conversation is open and, if not, on the selected tab. Handlers
 * capture copies of entities and ids, so they do not refer back to the component after the frame.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/ai_chat_title_bar.h"

#include <fmt/format.h>

#include "headless/components/kit_style.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/title_bar_button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/xtheme/theme_mode_state.h"
#include "theme/theme.h"
#include "title-bar/title_bar/title_bar.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/xcomponents/create_conversation_thread_button.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/xcomponents/create_thread_button.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_title_bar/xcomponents/message_bookmark_drawer/message_bookmark_drawer.h"
#include "windows/ai_chat_window/xcomponents/xconversation/delete_conversation_dialog_content.h"
#include "windows/settings_window/settings_window.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::ai_chat_title_bar {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using quorvel_ui::components::button::Button;
using quorvel_ui::components::dialog::DialogContent;
using tabler_icons::TablerIcon;
namespace ks = headless::components::kit_style;
namespace pop = quorvel_ui::components::popover;
namespace tip = headless::components::tooltip;

namespace {

// The default argument is evaluated at the call site, so each button is made with the source
// location of its own caller, not of this helper. A caller whose tooltip varies sets it again on
// the returned button.
Button icon_button(const char* name, const char* tooltip, std::source_location where = std::source_location::current()) {
  Button b = quorvel_ui::components::button::title_bar_button(Button::make(where));
  b.inner().bounds_name = name;
  b.inner().tooltip = tip::text_tooltip_builder(xstd::SharedString::from_static(tooltip));
  return b;
}

loom::components::Div group() {
  return loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
    s.gap.width = loom::geometry::FixedLength::rems(0.5f);
    s.gap.height = loom::geometry::FixedLength::rems(0.5f);
  });
}

// The first enabled model of the application's list, as the new thread's.
std::pair<std::optional<xstd::SharedString>, std::optional<xstd::SharedString>> first_enabled_model(
    const Entity<app::app_state::AppState>& app_state, App& app) {
  // The first enabled model in list order wins. With none enabled both parts of the pair are
  // empty, and the new-thread button is still built with them.
  for (const auto* m : app::app_state::read_provider_models(app, app_state.read(app).provider_models)) {
    if (m->model.is_enabled()) return {m->provider.id(), m->model.id()};
  }
  return {};
}

}  // namespace

std::string bookmarks_tooltip_text(std::size_t count) {
  if (count == 0) return "No bookmarked messages";
  if (count == 1) return "1 bookmarked message";
  return fmt::format("{} bookmarked messages", count);
}

std::optional<loom::element::ElementId> AIChatTitleBar::id() const {
  return loom::element::ElementId::name("quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::AIChatTitleBar");
}

loom::element::AnyElement AIChatTitleBar::render(Window&, App& app) {
  const AIChatWindowState& state = m_window_state.read(app);
  const auto& conversation = state.conversation_entity.read(app);
  // Id 0 means that no conversation is open, the same convention the sidebar rows use.
  const bool is_open = conversation.id != 0;
  const std::int64_t conversation_id = conversation.id;
  const std::size_t thread_count = conversation.thread_vec_entity.read(app).size();
  const std::uint8_t tab = state.ai_chat_content_tab_entity.read(app).value;
  const std::size_t bookmarks = state.bookmarked_message_vec_entity.read(app).size();
  const float height = state.title_bar_height;
  auto theme_mode_state = m_app_state.read(app).theme_mode_state;
  // Every mode other than Dark is treated as light, here and in the button below.
  const bool dark = theme_mode_state.read(app).theme_mode == xstd::ThemeMode::Dark;
  const theme::Theme& theme = app.global<theme::Theme>();
  color::Hsla background;
  color::Hsla border;
  // The shadow look has title bar colours of its own; otherwise the background and border are
  // steps 2 and 6 of the theme's gray scale.
  if (theme.is_shadow_ui()) {
    background = theme.polychromy().title_bar;
    border = theme.polychromy().title_bar_border;
  } else {
    background = theme::Theme::gray_scale(theme.scales).step(2);
    border = theme::Theme::gray_scale(theme.scales).step(6);
  }
  // Copied out of the theme because the style closure at the end captures it by value, together
  // with the colours and the height.
  const auto small_shadow = theme::Theme::overlay_shadows(theme.scales)[1];
  // A local copy lets the lambdas capture the entity by value; naming the member in them would
  // capture this instead, tying them to the component's lifetime.
  const auto window_state = m_window_state;

  // Left.
  auto toggle = icon_button("toggle_sidebar_button", "Toggle sidebar");
  // Replaces the plain text tooltip that icon_button has just set with the sidebar's own.
  toggle.inner().tooltip = quorvel_ui::components::sidebar::sidebar_motion::toggle_sidebar_tooltip();
  toggle.inner().click_listeners.push_back(quorvel_ui::components::sidebar::sidebar_motion::toggle_sidebar_on_click(m_sidebar));
  auto new_conversation = icon_button("new_conversation_button", "New conversation");
  new_conversation.inner().click_listeners.push_back([window_state](const loom::components::ClickEvent&, Window&, App& a) {
    begin_new_conversation(window_state, a);
  });
  auto title = loom::components::div()
                   .style([](loom::style::StyleRefinement& s) {
                     s.text.font_size = loom::geometry::FixedLength::rems(1.125f);
                     s.text.font_weight = loom::style::FontWeight {500};
                     // Keeps the title on one line when the window is narrow.
                     s.text.white_space = loom::style::WhiteSpace::Nowrap;
                     s.padding.left = loom::geometry::FixedLength::rems(1);
                     s.padding.right = loom::geometry::FixedLength::rems(1);
                   })
                   .child(loom::text::span(xstd::SharedString::from_static(kProductTitle)));
  auto left = group()
                  .child(std::move(toggle).icon(TablerIcon::LayoutSidebar).into_element())
                  .child(std::move(new_conversation).icon(TablerIcon::SquareRoundedPlus).into_element())
                  .child(std::move(title).into_element());

  // Right.
  auto right = group();
  if (is_open) {
    auto remove = icon_button("delete_conversation_button", "Delete conversation");
    // The role, the margin and everything else about the button must be set before it is moved
    // into the trigger below.
    remove.button.role = theme::ColorRole::Danger;
    remove.style_mut().margin.right = loom::geometry::Length(loom::geometry::FixedLength::rems(0.5f));
    auto root = pop::popover_root_new_dialog<DialogContent>();
    root.trigger = pop::button_root_trigger<DialogContent>(std::move(remove).icon(TablerIcon::Trash));
    // The id is the one that was open when this frame was drawn, so the dialog stays with that
    // conversation even if another is opened before the content is built.
    root.content_builder = pop::make_content_builder<DialogContent>([window_state, conversation_id](Window&, App& a) {
      return std::optional(xconversation::delete_conversation_dialog_content(window_state, conversation_id, a));
    });
    right.children.push_back(std::move(root).into_element());
    // Looked up on each render while a conversation is open, so enabling or disabling a model
    // shows in the next frame's button.
    auto [provider_id, model_id] = first_enabled_model(m_app_state, app);
    right.children.push_back(
        xcomponents::create_thread_button::CreateThreadButton {window_state, conversation_id, thread_count, provider_id, model_id}
            .into_element());
  } else if (tab == 1) {
    // Reached only with no conversation open. On any other tab neither thread button is added, and
    // the group begins with the bookmarks.
    right.children.push_back(xcomponents::create_conversation_thread_button::create_conversation_thread_button(window_state));
  }
  auto bookmark = icon_button("bookmarks_button", "");
  // The text depends on the count, so it is set here and not through icon_button: 3 bookmarks give
  // "3 bookmarked messages".
  bookmark.inner().tooltip = tip::text_tooltip_builder(xstd::SharedString(bookmarks_tooltip_text(bookmarks)));
  // With no bookmarks the button stays in its place but is disabled, and its tooltip text gives
  // the reason.
  bookmark.button.disabled = bookmarks == 0;
  right.children.push_back(
      xcomponents::message_bookmark_drawer::message_bookmark_drawer(std::move(bookmark).icon(TablerIcon::Bookmark), window_state));
  auto mode = icon_button("theme_mode_button", "");
  // Narrows the mode to Dark or Light for this frame's tooltip, in step with the icon. The click
  // handler is given the state entity instead, so it does not depend on this captured value.
  const xstd::ThemeMode captured = dark ? xstd::ThemeMode::Dark : xstd::ThemeMode::Light;
  mode.inner().tooltip = tip::text_tooltip_builder(xstd::SharedString(quorvel_ui::xtheme::theme_mode_toggle_text(captured)));
  mode.inner().click_listeners.push_back([theme_mode_state](const loom::components::ClickEvent&, Window& w, App& a) {
    quorvel_ui::xtheme::theme_mode_toggle_click(theme_mode_state, w, a);
  });
  right.children.push_back(std::move(mode).icon(dark ? TablerIcon::Moon : TablerIcon::Sun).into_element());
  auto settings = icon_button("settings_button_test_id", "Settings");
  settings.inner().click_listeners.push_back([app_state = m_app_state](const loom::components::ClickEvent&, Window& w, App& a) {
    // Stops the click from reaching further handlers before the settings window is opened.
    w.stop_propagation();
    windows::settings_window::SettingsWindow::open(app_state, a);
  });
  right.children.push_back(std::move(settings).icon(TablerIcon::Settings).into_element());

  auto row = loom::components::div()
                 .style([](loom::style::StyleRefinement& s) {
                   s.display = loom::style::Display::Flex;
                   s.flex_direction = loom::style::FlexDirection::Row;
                   s.align_items = loom::style::AlignItems::Center;
                   // With the full width set below, this pushes the two groups to opposite ends of
                   // the bar.
                   s.justify_content = loom::style::AlignContent::SpaceBetween;
                   s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
                   s.padding.left = loom::geometry::FixedLength::rems(1);
                   s.padding.right = loom::geometry::FixedLength::rems(1);
                 })
                 .child(std::move(left).into_element())
                 .child(std::move(right).into_element());
  return title_bar::title_bar::TitleBar(loom::element::ElementId::name("AIChatTitleBar"))
      .style([=](loom::style::StyleRefinement s) {
        // Keeps the bar at its set height when the window's column runs short of room.
        s.flex_shrink = 0;
        s.background = ks::solid(background);
        s.border_widths.bottom = ks::px_absolute(1);
        s.border_color = border;
        s.box_shadow = ks::with_level({}, small_shadow);
        // The height comes from the window state, so code that shares that value stays in line
        // with the bar.
        s.size.height = loom::geometry::Length(loom::geometry::px(height));
        return s;
      })
      .child(std::move(row).into_element())
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_title_bar::ai_chat_title_bar
