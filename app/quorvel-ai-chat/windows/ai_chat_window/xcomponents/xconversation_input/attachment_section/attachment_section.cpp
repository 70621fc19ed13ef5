/*
 * Lays out the attachments of the conversation being written as one row: a plus button, then a
 * chip for each file in the transient conversation's path list. The row is built from the list as
 * it stands, and each chip knows its file only by position. Both kinds of button work on that same
 * list entity: the plus button passes it to a background task that waits for the file prompt, and
 * a chip's button calls remove_attachment with its position.
 */
#include "windows/ai_chat_window/xcomponents/xconversation_input/attachment_section/attachment_section.h"

#include "loom/app/log_error.h"
#include "loom/text/span.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/attachment_section/xcomponents/xcompute_file_path_vec_entity.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/input_buttons.h"
#include "xstd/string_utf.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section {

using loom::app::App;
using loom::app::Entity;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
using tabler_icons::TablerIcon;

namespace {

// The handler captures the toaster and the list as they are when the button is built, so a click
// works on the list this row was drawn from.
loom::element::AnyElement add_button(const Entity<AIChatWindowState>& window_state, App& app) {
  const AIChatWindowState& state = window_state.read(app);
  auto b = input_icon_button("add_attachment_button", "");
  b.inner().tooltip = nullptr;
  b.inner().click_listeners.push_back([toaster = state.toaster_entity,
                                       list = state.transient_conversation_entity.read(app).file_path_vec_entity](
                                          const loom::components::ClickEvent&, Window&, App& a) {
    loom::platform::PathPromptOptions options;
    options.files = true;
    options.directories = false;
    options.multiple = true;
    auto answer = a.platform().prompt_for_paths(options);
    // The prompt may stay open for long, so the task is detached and gets weak handles: waiting
    // for an answer does not keep the toaster or the list alive.
    loom::app::task_detach_and_log_err(a, xcomponents::compute_file_path_vec_entity(a.to_async(), std::move(answer),
                                                                                 toaster.downgrade(), list.downgrade()));
  });
  return std::move(b).icon(TablerIcon::Plus).into_element();
}

// Only the last part of the path is shown: "notes/a.txt" gives "a.txt". A path that ends in a
// separator, such as "notes/", has no file name and gives an empty label. The name is cleaned
// because a file's name can hold characters that would upset the row.
std::string file_name(const std::filesystem::path& path) {
  if (!path.has_filename()) return {};
  return xstd::string_utf::clean_name(path.filename().string());
}

// The position is the file's index in the list when the row was built. It names the chip and its
// button and tells the handler which entry to remove, so it must match the list that is passed
// along with it.
loom::element::AnyElement item(const std::filesystem::path& path, std::size_t position,
                               const Entity<xcomponents::AttachmentList>& list, App& app) {
  const theme::Theme& theme = app.global<theme::Theme>();
  const color::Hsla ring = theme::Theme::gray_scale(theme.scales).step(7);
  const float pad = theme.space[1];
  const std::string name = file_name(path);
  auto remove = input_icon_button("remove_attachment_button_" + std::to_string(position), "");
  remove.inner().tooltip = nullptr;
  remove.inner().click_listeners.push_back([list, position](const loom::components::ClickEvent&, Window&, App& a) {
    xcomponents::remove_attachment(list, position, a);
  });
  auto label = loom::components::div()
                   .style([](StyleRefinement& s) {
                     // The label is capped at 8 rem. Keeping it on one line and hiding the
                     // overflow lets a longer name end in an ellipsis instead of wrapping or
                     // widening the chip.
                     s.max_size.width = Length(FixedLength::rems(8));
                     s.overflow.x = loom::style::Overflow::Hidden;
                     s.text.white_space = loom::style::WhiteSpace::Nowrap;
                     s.text.text_overflow = loom::style::TextOverflow {loom::style::TextOverflow::Kind::Truncate, "…"};
                   })
                   .child(loom::text::span(xstd::SharedString(name)));
  // The id joins the name and the position, so two files of the same name from different folders
  // still get different ids.
  auto box = loom::components::div()
                 .with_id(loom::element::ElementId::named_integer(xstd::SharedString(name), position))
                 .style([&](StyleRefinement& s) {
                   s.display = loom::style::Display::Flex;
                   s.flex_direction = loom::style::FlexDirection::Row;
                   s.align_items = loom::style::AlignItems::Center;
                   s.gap.width = FixedLength::pixels(pad / 2);
                   // Padding on the left only: the remove button closes the right end.
                   s.padding.left = FixedLength::pixels(pad);
                   // Far more than half the chip's height, so that its ends come out fully round.
                   const auto round = FixedLength::pixels(9999);
                   s.corner_radii = {round, round, round, round};
                   loom::style::BoxShadow shadow;
                   shadow.color = ring;
                   // An inset shadow draws the 1 px ring inside the box; unlike a border it takes
                   // no room in the layout.
                   shadow.inset = true;
                   shadow.spread_radius = loom::geometry::Pixels(1);
                   s.box_shadow = std::vector<loom::style::BoxShadow> {shadow};
                 })
                 .child(std::move(label).into_element())
                 .child(std::move(remove).icon(TablerIcon::X).into_element());
  box.interactivity.bounds_name = "attachment_" + std::to_string(position);
  return std::move(box).into_element();
}

}  // namespace

// Takes the caller's div, styles and fills it, and gives it back still open, so the caller can go
// on adding to it. With no files the row holds just the plus button.
loom::components::Div attachment_section(loom::components::Div parent, const Entity<AIChatWindowState>& window_state, App& app) {
  auto list = window_state.read(app).transient_conversation_entity.read(app).file_path_vec_entity;
  auto row = std::move(parent).style([](StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Row;
    s.align_items = loom::style::AlignItems::Center;
    s.size.width = Length(loom::geometry::DefiniteLength::fraction(1));
    s.gap.width = FixedLength::rems(0.5f);
    s.gap.height = FixedLength::rems(0.5f);
  });
  row.children.push_back(add_button(window_state, app));
  const auto& files = list.read(app);
  // Goes through the list in order, so the chips stand in list order and each index is the one its
  // remove handler will use.
  for (std::size_t i = 0; i < files.size(); ++i) row.children.push_back(item(files[i].read(app).path, i, list, app));
  return row;
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section
