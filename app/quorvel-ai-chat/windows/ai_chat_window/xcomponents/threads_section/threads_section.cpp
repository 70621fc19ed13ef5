/*
 * Lays out the conversation's threads as panes of a horizontal resizer, rebuilt from the models on
 * every render. What must outlast a frame lives in element state under the section's id: the
 * resizer's entity with the pane widths, the input column's starting width, and two subscriptions.
 * Those subscriptions call forget_thread_widths when the content tab or the layout notifies. Panes
 * are added in thread order, and the input column follows them in the vertical layout.
 */
#include "windows/ai_chat_window/xcomponents/threads_section/threads_section.h"

#include <memory>

#include <fmt/format.h>

#include "headless/components/element_state_entity.h"
#include "headless/components/kit_style.h"
#include "headless/components/resizer/resizer.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/components/div.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/dialog/dialog_content.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/thread_section/thread_section.h"
#include "windows/ai_chat_window/xcomponents/threads_section/actions_section/delete_thread_dialog.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_button.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::threads_section {

using loom::app::App;
using loom::app::Entity;
using loom::element::ElementId;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
using quorvel_ui::components::button::Button;
using quorvel_ui::components::dialog::DialogContent;
using tabler_icons::TablerIcon;
namespace hr = headless::components::resizer;
namespace ks = headless::components::kit_style;
namespace pop = quorvel_ui::components::popover;
namespace x = actions_section::xcomponents;

namespace {

using Subscriptions = std::shared_ptr<std::vector<loom::app::Subscription>>;

// Makes the element take the whole width and height of its parent.
void fill(StyleRefinement& s) {
  s.size.width = Length(DefiniteLength::fraction(1));
  s.size.height = Length(DefiniteLength::fraction(1));
}

// A round compact button of the pill.
Button pill_button(std::int64_t thread_id, const char* action, std::source_location where = std::source_location::current()) {
  // The location is a default argument, so it is that of the calling line, and the settings and
  // trash buttons are made with different ones.
  Button b = Button::make(where);
  b.button.variant = static_cast<quorvel_ui::components::button::ButtonVariant>(8);
  b.button.size = quorvel_ui::components::button::ButtonSize::Size2;
  // Thread 7 gives "thread_7_settings" and "thread_7_delete", so the names stay distinct across
  // columns.
  b.inner().bounds_name = fmt::format("thread_{}_{}", thread_id, action);
  b.style_mut().corner_superellipse = 0.0f;
  b.style_mut().flex_shrink = 0;
  b.style_mut().text.white_space = loom::style::WhiteSpace::Nowrap;
  ks::set_corner_radii(b.style_mut(), 9999.0f);
  return std::move(b).set_value_with_flags(10);
}

loom::element::AnyElement action_pill(const Entity<AIChatWindowState>& window_state,
                                      const Entity<app::app_state::AppState>& app_state, const models::thread::Thread& thread,
                                      color::Hsla border, App& app) {
  // The id is copied out because the dialog builder below runs after this call and must not hold
  // on to the `thread` reference.
  const std::int64_t thread_id = thread.id();
  auto settings = pill_button(thread_id, "settings");
  settings.inner().tooltip = headless::components::tooltip::text_tooltip_builder("Thread settings");
  // An offered model shows its name; any other only the icon.
  if (auto model = app::app_state::find_provider_model(thread.row.provider_id, thread.row.model_id, app_state, app))
    (void)std::move(settings).child_str(model->model.name().view());
  // The icon is added last, after the optional model name, and the finished button is then moved
  // into the drawer's trigger.
  auto settings_drawer =
      xthread::edit_thread::thread_settings_button(window_state, app_state, thread_id, std::move(settings).icon(TablerIcon::MessageCog));

  auto trash = pill_button(thread_id, "delete");
  trash.button.role = theme::ColorRole::Danger;
  trash.inner().tooltip = headless::components::tooltip::text_tooltip_builder("Delete thread");
  auto delete_root = pop::popover_root_new_dialog<DialogContent>();
  delete_root.trigger = pop::button_root_trigger<DialogContent>(std::move(trash).icon(TablerIcon::Trash));
  // The dialog is built when this callback is called, not while the pill is drawn, and each call
  // makes a new dialog entity. It captures the window state and the id by value for that reason.
  delete_root.content_builder = pop::make_content_builder<DialogContent>([window_state, thread_id](Window&, App& a) {
    return std::optional(x::delete_thread_dialog_content(window_state, thread_id, a));
  });

  return loom::components::div()
      .style([&](StyleRefinement& s) {
        // Absolute position lifts the pill out of the column's flow, so it floats over the
        // messages and takes no room from the list.
        s.position = loom::style::Position::Absolute;
        s.inset.right = Length(DefiniteLength(FixedLength::rems(1.5f)));
        s.inset.bottom = Length(DefiniteLength(FixedLength::rems(0.75f)));
        s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = DefiniteLength(FixedLength::rems(0.25f));
        s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = ks::px_absolute(1);
        s.border_color = border;
        ks::set_corner_radii(s, 10000.0f);
        s.box_shadow = std::vector<loom::style::BoxShadow> {ks::shadow(color::Hsla {0, 0, 0, 0.05f}, 0, 1, 3, 0, false)};
        s.display = loom::style::Display::Flex;
        s.align_items = loom::style::AlignItems::Center;
        s.align_content = loom::style::AlignContent::Center;
        s.justify_content = loom::style::AlignContent::Center;
        s.gap.width = s.gap.height = DefiniteLength(FixedLength::rems(0.5f));
        s.mouse_cursor = loom::style::CursorStyle::PointingHand;
        s.glass_type = loom::style::GlassType::Liquid;
      })
      .child(std::move(settings_drawer))
      .child(std::move(delete_root).into_element())
      .into_element();
}

}  // namespace

// Drops stored pane entries and notifies, so that whoever observes the resizer learns of the
// change. An entry survives only if keep_input_column is set and its id is the input column's.
// With entries for 7, 9 and the input column, true leaves just the input column and false leaves
// nothing.
void forget_thread_widths(const Entity<hr::ResizerRenderer>& resizer, bool keep_input_column, App& app) {
  const ElementId input = ElementId::name(xstd::SharedString::from_static(kInputColumnKey));
  resizer.update(app, [&](hr::ResizerRenderer& r, loom::app::Context<hr::ResizerRenderer>& cx) {
    std::erase_if(r.resizables, [&](const hr::ResizerRenderer::Entry& e) { return !(keep_input_column && e.id == input); });
    cx.notify();
  });
}

loom::element::AnyElement ThreadsSection::render(Window& window, App& app) {
  const auto renderer = headless::components::named_element_state_entity<ThreadsSectionRenderer>(
      m_id, "renderer_entity", window, app, [] { return ThreadsSectionRenderer {}; });
  // The resizer element is built anew on each render, but this entity is kept under the section's
  // id, so dragged widths carry over from frame to frame.
  const auto resizer = headless::components::named_element_state_entity<hr::ResizerRenderer>(
      m_id, "resizer_renderer_entity", window, app, [] { return hr::ResizerRenderer {}; });
  const AIChatWindowState& state = m_window_state.read(app);
  const theme::Theme& theme = app.global<theme::Theme>();
  const color::Hsla border = theme::Theme::gray_scale(theme.scales).step(7);
  const auto openai = m_app_state.read(app).provider(ai::provider::ProviderKind::OpenAI);
  const auto tab = state.ai_chat_content_tab_entity;
  const auto layout = state.conversation_section_layout_entity;
  {
    // Both observers are registered on the first render only; later renders find the kept vector
    // and put it back unchanged. Without this check every frame would add another pair.
    auto gid = window.push_element_id(ElementId::named_child(m_id, "element_state_rc_on"));
    window.with_element_state<Subscriptions>(gid, [&](std::optional<Subscriptions> kept, Window&) {
      if (!kept) {
        auto subscriptions = std::make_shared<std::vector<loom::app::Subscription>>();
        // This runs on any notice from the tab, even one that leaves its value as it was. The
        // closure captures the resizer entity kept above, the same one later renders draw with.
        subscriptions->push_back(app.observe(tab, [resizer](Entity<AIChatContentTab>, App& a) { forget_thread_widths(resizer, true, a); }));
        subscriptions->push_back(
            app.observe(layout, [resizer](Entity<ConversationSectionLayout>, App& a) { forget_thread_widths(resizer, false, a); }));
        kept = std::move(subscriptions);
      }
      // The caller needs no result, hence the monostate; the second half of the pair is what the
      // window keeps, and with it the subscriptions.
      return std::pair(std::monostate {}, std::move(*kept));
    });
    window.pop_element_id();
  }
  const bool vertical = layout.read(app).value != 0;
  const auto& conversation = state.conversation_entity.read(app);
  std::vector<Entity<models::thread::Thread>> threads;
  // A conversation with id 0, or one whose thread list handle is empty, yields no thread panes,
  // and the empty handle is never read. The handles are copied into a local vector for the loop
  // below.
  if (conversation.id != 0 && !conversation.thread_vec_entity.empty()) threads = conversation.thread_vec_entity.read(app);
  // A lone thread gets no pill, so it cannot be deleted from here.
  const bool several = threads.size() >= 2;

  auto section = hr::Resizer(ElementId::name("threads_resizer"))
                     .with_axis(headless::components::Axis::Horizontal)
                     .renderer(resizer)
                     .style_modifier([](StyleRefinement s) {
                       fill(s);
                       return s;
                     });
  for (const auto& entity : threads) {
    const models::thread::Thread& thread = entity.read(app);
    // Clipping keeps a column's content from spilling over its neighbours when the pane is dragged
    // narrow.
    auto content = loom::components::div().style([](StyleRefinement& s) {
      fill(s);
      s.overflow.x = s.overflow.y = loom::style::Overflow::Hidden;
    });
    content.interactivity.bounds_name = fmt::format("thread_{}_column", thread.id());
    // The thread's id keys the section's element state, which is where its scroll position and
    // message subscription are kept.
    content.children.push_back(thread_section::thread_section::ThreadSection(ElementId::integer(static_cast<std::uint64_t>(thread.id())),
                                                                            entity, openai, m_window_state, m_app_state)
                                   .into_element());
    // The pill is added after the section so that it is drawn over the messages.
    if (several) content.children.push_back(action_pill(m_window_state, m_app_state, thread, border, app));
    // The pane's id is the thread's id and not its position, so deleting the first thread does not
    // pass its width on to the second.
    auto pane = hr::Resizable()
                    .with_id(ElementId::integer(static_cast<std::uint64_t>(thread.id())))
                    .flexible(true)
                    .handle_renderer([border](loom::components::Div d, Window&, App&) {
                      return std::move(d).style([border](StyleRefinement& s) { s.background = ks::solid(border); });
                    })
                    .child(std::move(content).into_element());
    (void)std::move(section).child(std::move(pane));
  }
  // This follows the thread loop, which makes the input column the last pane. Its id has to be the
  // key forget_thread_widths compares with, or a tab notice would drop its width too.
  if (vertical) {
    auto column = loom::components::div().style([](StyleRefinement& s) { fill(s); });
    // Calling an empty std::function throws, so without a builder the pane stays an empty column.
    if (m_vertical_input) column.children.push_back(m_vertical_input(window, app));
    (void)std::move(section).child(hr::Resizable()
                                           .with_id(ElementId::name(xstd::SharedString::from_static(kInputColumnKey)))
                                           .default_size(renderer.read(app).input_width)
                                           .child(std::move(column).into_element()));
  }
  return std::move(section).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::threads_section::threads_section
