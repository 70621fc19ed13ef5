/*
 * Draws the conversation list from state that outlives a single render: an AIChatSidebarRenderer
 * kept under the element's id holds the rows to show, the search field's renderer and two
 * subscriptions. The first render creates these and fills the rows; later renders only read them.
 * A change of the window's previews or of the search text recomputes the rows and notifies the
 * renderer. A click on a row goes to select_conversation_preview, which opens the conversation and
 * switches the content tab.
 */
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/ai_chat_sidebar.h"

#include "ai-icons/ai_icon_svg.h"
#include "headless/components/element_state_entity.h"
#include "headless/components/kit_style.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/conversation_preview_section.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/xcomponents/conversation_preview_button.h"
#include "windows/ai_chat_window/xcomponents/ai_chat_sidebar/xrenderer.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::ai_chat_sidebar {

using loom::app::App;
using loom::app::Entity;
using loom::window::Window;
using models::ConversationPreview;
using xrenderer::AIChatSidebarRenderer;
namespace ks = headless::components::kit_style;
using headless::components::text_input::TextInputRenderer;

namespace {

loom::geometry::Length rem(float v) { return loom::geometry::Length(loom::geometry::FixedLength::rems(v)); }

// Up and down step through the field and the rows in tab order.
loom::components::KeyDownHandler arrow_keys() {
  return [](const loom::window::KeyDownEvent& event, loom::window::DispatchPhase phase, Window& w, App& app) {
    // Acting in the bubble phase alone keeps one key press from moving the focus twice. Shift with
    // an arrow is left to other handlers.
    if (phase != loom::window::DispatchPhase::Bubble || event.keystroke.modifiers.shift) return;
    if (event.keystroke.key == "down") {
      w.focus_next(app);
    } else if (event.keystroke.key == "up") {
      w.focus_previous(app);
    } else {
      // Other keys leave before stop_propagation, so typing in the field and enter on a row are
      // not swallowed here.
      return;
    }
    w.stop_propagation();
  };
}

// The provider's mark when the row's provider id is one of the app's
// providers, else the "ai" icon.
loom::element::AnyElement row_icon(const ConversationPreview& p, const std::vector<const ai::provider::Provider*>& providers) {
  // A row without a provider id, or with one that matches no provider in the list, falls through
  // to the general icon below.
  if (p.provider_id) {
    for (const auto* provider : providers) {
      if (provider->id().view() == p.provider_id->view()) {
        return ai_icons::ai_icon_svg(ai_icons::provider_ai_icon(provider->icon()))
            .style([](loom::style::StyleRefinement& s) {
              s.size.width = loom::geometry::Length(loom::geometry::px(16));
              s.size.height = loom::geometry::Length(loom::geometry::px(16));
              // Keeps the mark 16 px wide when a long name competes for the row's width.
              s.flex_shrink = 0;
            })
            .into_element();
      }
    }
  }
  return quorvel_ui::components::button::icon_element(tabler_icons::TablerIcon::Ai);
}

}  // namespace

loom::element::AnyElement AIChatSidebar::render(Window& window, App& app) {
  Entity<AIChatSidebarRenderer> renderer =
      headless::components::element_state_entity<AIChatSidebarRenderer>(m_id, window, app, [] { return AIChatSidebarRenderer {}; });
  // A copy of the handle, because the observers and click handlers below capture it by value and
  // run after this render has returned.
  const auto window_state = m_window_state;
  // The set-up runs once per kept renderer: this subscription is empty until the block below
  // stores it. Without the test each render would make a new search input, losing the typed text,
  // and subscribe again.
  if (!renderer.read(app).conversation_preview_vec_subscription) {
    auto search_input = headless::components::text_field::new_text_input_renderer(app);
    auto previews = window_state.read(app).conversation_preview_vec_entity;
    // The closures are owned by subscriptions that the renderer itself stores, so a strong handle
    // in them would make a cycle and keep the renderer alive. Once it is gone, the update's failed
    // result is ignored.
    auto weak = renderer.downgrade();
    auto on_previews = app.observe(previews, [weak, window_state](auto, App& a) {
      (void)weak.update(a, [&](AIChatSidebarRenderer& r, auto& cx) {
        xrenderer::update_conversation_previews(r, window_state, cx.app());
        cx.notify();
      });
    });
    // Every edit of the field notifies its renderer; the text decides.
    auto on_search = app.observe(search_input, [weak, window_state](Entity<TextInputRenderer> input, App& a) {
      // The text is copied out before the renderer is updated, so the closure below does not hold
      // on to a reference into the input.
      xstd::SharedString text(input.read(a).text());
      (void)weak.update(a, [&](AIChatSidebarRenderer& r, auto& cx) {
        // Notifications that leave the text as it was end here, without recomputing the rows. The
        // first one passes even when the text is empty, since search_text is not set yet.
        if (r.search_text && r.search_text->view() == text.view()) return;
        r.search_text = std::move(text);
        xrenderer::update_conversation_previews(r, window_state, cx.app());
        cx.notify();
      });
    });
    renderer.update(app, [&](AIChatSidebarRenderer& r, auto&) {
      // The observers report later changes only, so the rows for this first render are computed
      // here.
      xrenderer::update_conversation_previews(r, window_state, app);
      r.conversation_preview_vec_subscription = std::move(on_previews);
      r.search_subscription = std::move(on_search);
      // Stored together with the subscription tested above; the dereference of search_input
      // further down relies on that.
      r.search_input = search_input;
    });
  }
  // A reference into the renderer, not a copy: the renderer must not be updated between here and
  // the end of the row loop.
  const auto& previews = renderer.read(app).conversation_previews;
  const theme::Theme& theme = app.global<theme::Theme>();
  const auto colors = theme.sidebar_colors();
  auto providers = loom::app::read_entity_list(app, m_app_state.read(app).providers);

  auto field = quorvel_ui::components::text_field::TextField::make();
  field.field.config.placeholder = xstd::SharedString(kSearchPlaceholder);
  // The field element is made anew in each render but is given the kept renderer, which is what
  // carries the text from one render to the next.
  field.field.renderer = *renderer.read(app).search_input;
  (void)std::move(field).set_value_with_flags(0);
  field.inner().bounds_name = "sidebar_search_field";
  // The field lies outside the rows' box, so it needs a handler of its own. The rows share the one
  // on their box, which key events reach by bubbling up from the focused row.
  field.inner().key_down_listeners.push_back(arrow_keys());

  auto rows = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
    s.padding.left = ks::px_definite(16);
    s.padding.right = ks::px_definite(16);
    // No top padding: the space above the first row comes from the outer column's gap.
    s.padding.bottom = ks::px_definite(16);
    s.gap.width = ks::px_definite(4);
    s.gap.height = ks::px_definite(4);
  });
  rows.interactivity.key_down_listeners.push_back(arrow_keys());
  for (const ConversationPreview& p : previews) {
    auto button = quorvel_ui::components::button::Button::make();
    // The id comes from the conversation and not from the position, so a row keeps its identity
    // when a search or a new order moves it.
    button.button.element_id = loom::element::ElementId::integer(static_cast<std::uint64_t>(p.id));
    (void)std::move(button).set_value_with_flags(0);
    // The preview is captured by value, since the list it comes from may be recomputed before the
    // click. The copy can be out of date by then, and select_conversation_preview looks the
    // preview up again by its id.
    button.inner().click_listeners.push_back([p, window_state](const loom::components::ClickEvent&, Window&, App& a) {
      conversation_preview_section::select_conversation_preview(p, window_state, a);
    });
    rows.children.push_back(xcomponents::conversation_preview_button::ConversationPreviewButton(
                                std::move(button), window_state, p.id, p.name, row_icon(p, providers))
                                .into_element());
  }

  return loom::components::div()
      .with_id(m_id)
      .style([&](loom::style::StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
        s.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
        s.background = ks::solid(colors.background);
        s.border_widths.right = ks::px_absolute(1);
        s.border_color = colors.border;
        s.gap.height = ks::px_definite(theme.space[1]);
      })
      .child(loom::components::div()
                 .style([](loom::style::StyleRefinement& s) {
                   s.padding.top = rem(1).definite;
                   s.padding.left = rem(1).definite;
                   s.padding.right = rem(1).definite;
                 })
                 .child(std::move(field).into_element())
                 .into_element())
      // NOTE: a scrolling box held to the panel's width, so that long names
      // are cut with an ellipsis instead of widening the list.
      .child(loom::components::div()
                 .with_id(loom::element::ElementId::name("AIChatSidebarScroll"))
                 .style([](loom::style::StyleRefinement& s) {
                   s.flex_grow = 1;
                   // A flex item does not by default shrink below its content's height. The zero
                   // minimum lets this box stay within the space left under the field, so a long
                   // list scrolls instead of growing past the panel.
                   s.min_size.height = loom::geometry::Length(loom::geometry::px(0));
                   s.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
                   s.overflow.x = loom::style::Overflow::Hidden;
                   s.overflow.y = loom::style::Overflow::Scroll;
                 })
                 .child(std::move(rows).into_element())
                 .into_element())
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::ai_chat_sidebar::ai_chat_sidebar
