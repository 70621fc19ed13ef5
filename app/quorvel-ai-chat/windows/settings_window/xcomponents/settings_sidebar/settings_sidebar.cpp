/*
 * Draws the settings window's tab column and changes the selection when a tab is clicked. Each
 * render reads the shared tab entity once, marks the matching button and gives every button a
 * listener that goes through select_tab. That call writes the entity and notifies, and the new
 * selection shows when render next reads it. The version row is held at the foot by letting the
 * list above it take the free height.
 */
#include "windows/settings_window/xcomponents/settings_sidebar/settings_sidebar.h"

#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "theme/theme.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_sidebar {

using loom::app::App;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using quorvel_ui::components::button::Button;

// Writes the value and notifies inside one update, so observers are told after the new tab is in
// place. It does not compare with the old value: clicking the tab already selected notifies too.
void select_tab(const loom::app::Entity<SettingsContentTab>& tab, SettingsContentTab::Value value, App& app) {
  tab.update(app, [&](SettingsContentTab& t, loom::app::Context<SettingsContentTab>& cx) {
    t.value = value;
    cx.notify();
  });
}

loom::element::AnyElement SettingsSidebar::render(loom::window::Window&, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  // Copied out of the entity, so all buttons of this frame are compared with the same value.
  const SettingsContentTab::Value current = selected.read(app).value;
  const theme::SidebarColors colors = theme.sidebar_colors();

  auto list = loom::components::div().style([](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.gap.height = DefiniteLength(FixedLength::rems(0.5f));
    // Growing takes up the height left in the inner column, which pushes the version row to the
    // bottom. It relies on that column having a definite height, set below to the whole of its
    // parent.
    s.flex_grow = 1;
  });
  for (const SettingsContentTab::Value tab : tabs) {
    const std::string_view label = settings_content_tab_label(tab);
    auto b = Button::make();
    // The label serves as the button's element id as well, so two entries in tabs with the same
    // label would share one id.
    b.inner().element_id = loom::element::ElementId::name(xstd::SharedString::from_static(label));
    // A tab labelled "General" gets the bounds name "SettingsTab-General", so a changed label
    // changes this name too.
    b.inner().bounds_name = "SettingsTab-" + std::string(label);
    b.button.variant = quorvel_ui::components::button::ButtonVariant::Ghost;
    b.button.selected = tab == current;
    b.style_mut().justify_content = loom::style::AlignContent::Start;
    // A flex item does not shrink below its content's width by default; a zero minimum lets a long
    // label be cut instead of widening the button.
    b.style_mut().min_size.width = Length(loom::geometry::px(0));
    // The entity handle and the tab are captured by value, because the click comes after render
    // has returned and its locals are gone.
    b.inner().click_listeners.push_back([tab_entity = selected, tab](const loom::components::ClickEvent&, loom::window::Window&, App& a) {
      select_tab(tab_entity, tab, a);
    });
    // The label takes the row and is cut with "…" when it does not fit.
    auto text = loom::components::div()
                    .style([](StyleRefinement& s) {
                      // The whole style is replaced by what truncate_style returns, so the two
                      // settings below must follow it or they could be lost.
                      s = quorvel_ui::components::form::truncate_style(std::move(s));
                      s.flex_grow = 1;
                      s.min_size.width = Length(loom::geometry::px(0));
                    })
                    .child(loom::text::span(xstd::SharedString::from_static(label)));
    list.children.push_back(std::move(b).child(std::move(text).into_element()).set_value_with_flags(0).into_element());
  }
  auto version_row = loom::components::div()
                         .style([&](StyleRefinement& s) {
                           s.display = loom::style::Display::Flex;
                           s.justify_content = loom::style::AlignContent::Center;
                           s.text.color = theme.muted_colors().step(6);
                         })
                         .child(loom::text::span(version));
  version_row.interactivity.bounds_name = "SettingsVersion";
  auto inner = loom::components::div()
                   .style([this](StyleRefinement& s) {
                     s.display = loom::style::Display::Flex;
                     s.flex_direction = loom::style::FlexDirection::Column;
                     s.size.height = Length(DefiniteLength::fraction(1));
                     s.margin.top = Length(loom::geometry::px(vertical_inset));
                   })
                   .child(std::move(list).into_element())
                   .child(std::move(version_row).into_element());
  auto sidebar = loom::components::div().style([&](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.background = loom::style::Background::solid(colors.background);
    s.border_color = colors.border;
    s.border_widths.right = FixedLength::pixels(1);
    // Width, minimum and maximum are all 250 pixels, so a flex parent can neither shrink nor
    // stretch the column. Change the three together.
    s.size.width = Length(loom::geometry::px(250));
    s.min_size.width = Length(loom::geometry::px(250));
    s.max_size.width = Length(loom::geometry::px(250));
    s.size.height = Length(DefiniteLength::fraction(1));
    s.padding.top = DefiniteLength(FixedLength::rems(1));
    s.padding.bottom = DefiniteLength(FixedLength::rems(1));
    s.padding.left = DefiniteLength(FixedLength::rems(1));
    s.padding.right = DefiniteLength(FixedLength::rems(1));
    s.gap.height = DefiniteLength(loom::geometry::px(theme.space[1]));
  });
  sidebar.interactivity.bounds_name = "SettingsSidebar";
  return std::move(sidebar).child(std::move(inner).into_element()).into_element();
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::settings_sidebar
