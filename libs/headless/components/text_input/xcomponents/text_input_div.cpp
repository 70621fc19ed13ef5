/*
 * Builds the element tree that a text input shows for one frame. The render method passes the
 * renderer to text_input_div, which merges the configured styles into a new Div, ties it to the
 * renderer's focus handle and adds the children, with the text element last. Listeners and the
 * bounds probe run after the build, so they hold an entity handle and reach the renderer again
 * through lease or update_entity. The scroll handle and the merged style stay in the renderer,
 * where the text element reads them when it prepaints.
 */
#include "headless/components/text_input/xcomponents/text_input_div.h"

#include <source_location>

#include "headless/actions.h"
#include "headless/components/bounds_probe.h"
#include "headless/components/scroll_area/scroll_area.h"
#include "headless/components/text_input/state_style.h"
#include "headless/components/text_input/xaction.h"
#include "headless/components/text_input/xelement.h"
#include "loom/components/div.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::text_input::xcomponents {

namespace {

constexpr const char* kTextTarget = "headless::components::text_input::xrenderer::text";

using loom::components::Div;
using xaction::TextInputCommand;
using Input = loom::app::Entity<TextInputRenderer>;

// Ties action type A to one command. The lambda copies the entity handle and the command because
// it runs long after this call; the renderer and host are obtained afresh for each action.
template <class A>
void on_command(Div& div, const Input& input, TextInputCommand command) {
  (void)std::move(div).on_action<A>([input, command](const A&, loom::window::Window& w, loom::app::App& app) {
    lease(input, w, app, [&](TextInputRenderer& r, TextInputHost& host) { xaction::run(command, r, host); });
  });
}

// Every TextInputCommand value has one on_command line here, so a new value needs its own line
// before a key binding can reach it. Call this once per div: the mouse listeners are appended, and
// a second call would handle each press twice.
void add_common_listeners(Div& div, const Input& input) {
  namespace a = headless::text_input;
  using C = TextInputCommand;
  (void)std::move(div).on_action<a::ShowCharacterPalette>([](const a::ShowCharacterPalette&, loom::window::Window&,
                                                              loom::app::App&) {
    // NOTE: no platform layer here has a character palette to show (as on
    // Windows, the request does nothing); the action stops at the input.
    XLOG_DEBUG("headless::components::text_input::xaction::text_input_function_actions", "show_character_palette");
  });
  on_command<a::SelectLeft>(div, input, C::SelectLeft);
  on_command<a::SelectRight>(div, input, C::SelectRight);
  on_command<a::SelectStartWord>(div, input, C::SelectStartWord);
  on_command<a::SelectEndWord>(div, input, C::SelectEndWord);
  on_command<a::SelectHome>(div, input, C::SelectHome);
  on_command<a::SelectEnd>(div, input, C::SelectEnd);
  on_command<a::SelectStartLine>(div, input, C::SelectStartLine);
  on_command<a::SelectEndLine>(div, input, C::SelectEndLine);
  on_command<a::SelectAll>(div, input, C::SelectAll);
  on_command<a::DeleteStartLine>(div, input, C::DeleteStartLine);
  on_command<a::DeleteEndLine>(div, input, C::DeleteEndLine);
  on_command<a::DeleteStartWord>(div, input, C::DeleteStartWord);
  // NOTE: bound to "ctrl-delete" by default; without a listener the key
  // would reach no input at all.
  on_command<a::DeleteEndWord>(div, input, C::DeleteEndWord);
  on_command<a::Backspace>(div, input, C::Backspace);
  on_command<a::Delete>(div, input, C::Delete);
  on_command<a::Cut>(div, input, C::Cut);
  on_command<a::Copy>(div, input, C::Copy);
  on_command<a::Undo>(div, input, C::Undo);
  on_command<a::Redo>(div, input, C::Redo);
  on_command<a::Left>(div, input, C::Left);
  on_command<a::Right>(div, input, C::Right);
  on_command<a::StartWord>(div, input, C::StartWord);
  on_command<a::EndWord>(div, input, C::EndWord);
  on_command<a::Home>(div, input, C::Home);
  on_command<a::End>(div, input, C::End);
  on_command<a::StartLine>(div, input, C::StartLine);
  on_command<a::EndLine>(div, input, C::EndLine);

  div.interactivity.mouse_down_listeners.push_back(
      [input](const loom::window::MouseDownEvent& e, loom::window::DispatchPhase phase,
              const loom::window::Hitbox& hitbox, loom::window::Window& w, loom::app::App& app) {
        // Reacting in the bubble phase alone keeps one press from being handled in two phases. The
        // hover test drops presses that land outside this input's hitbox.
        if (phase != loom::window::DispatchPhase::Bubble || !w.is_hovered(hitbox.id)) return;
        if (e.button == loom::window::MouseButton::Middle) {
          lease(input, w, app, [&](TextInputRenderer& r, TextInputHost& host) {
            xaction::on_middle_click({e.position.x.value, e.position.y.value}, r, host);
          });
          return;
        }
        if (e.button != loom::window::MouseButton::Left) return;
        lease(input, w, app, [&](TextInputRenderer& r, TextInputHost& host) {
          // A shift double click at (40, 12) arrives as {{40, 12}, 2, true}: position, click
          // count, shift.
          xaction::on_mouse_down({{e.position.x.value, e.position.y.value}, std::size_t(e.click_count),
                                  e.modifiers.shift},
                                 r, host);
        });
      });
  div.interactivity.mouse_up_listeners.push_back(
      [input](const loom::window::MouseUpEvent& e, loom::window::DispatchPhase phase, const loom::window::Hitbox&,
              loom::window::Window& w, loom::app::App& app) {
        // NOTE: a release anywhere ends a drag that began in the input.
        if (phase != loom::window::DispatchPhase::Bubble || e.button != loom::window::MouseButton::Left) return;
        // This also runs for left releases that follow no drag in this input, so on_mouse_up must
        // cope with having no drag to end.
        lease(input, w, app, [&](TextInputRenderer& r, TextInputHost& host) { xaction::on_mouse_up(r, host); });
      });
}

}  // namespace

loom::element::AnyElement text_input_div(TextInputRenderer& r, const Input& input, loom::window::Window& window,
                                         loom::app::App& app) {
  Div div;
  {
    auto& cfg = r.config();
    // The base is moved out and then reset, so a later build from the same config does not pick up
    // a moved-from object; without a base the div keeps its default interactivity.
    if (cfg.base) {
      div.interactivity = std::move(*cfg.base);
      cfg.base.reset();
    }
    // The handle is created once and kept in the renderer. A new one for each frame would lose the
    // focus whenever the div is rebuilt.
    if (!r.focus_handle) r.focus_handle = app.focus_handle();
    // NOTE: the input's own handle takes the tab settings its base asked for.
    if (div.interactivity.tab_stop) r.focus_handle->set_tab_stop(true);
    if (div.interactivity.tab_index) r.focus_handle->set_tab_index(*div.interactivity.tab_index);
    div.interactivity.tracked_focus_handle = *r.focus_handle;

    // The configured steps are folded first, then the state style, and the base's own style is
    // laid over the result. The debug line shows the style before the base is merged in.
    loom::style::StyleRefinement style = fold_state_style(r, fold_style_steps(cfg.text_style));
    XLOG_DEBUG(kTextTarget, "style={}", style.text.debug());
    style.refine(*div.interactivity.base_style);
    *div.interactivity.base_style = style;
    // Kept for TextInputElement::prepaint, which takes the padding from it. It has to follow the
    // merge so that padding set on the base counts too, and the move is fine because the div
    // already has its copy.
    r.element_style = std::move(style);
    if (cfg.focus_style) {
      div.interactivity.focus_style = std::make_unique<loom::style::StyleRefinement>(fold_style_steps(*cfg.focus_style));
    }
  }
  const bool multi_line = r.config().multi_line;
  const bool disabled = r.config().disabled;

  auto weak = input.downgrade();
  // The callback holds a weak handle, so the probe does not keep the input alive, and a
  // measurement that arrives after the input is gone is dropped.
  div.children.push_back(BoundsProbe::over_parent(
                             [weak](const loom::geometry::Bounds<loom::geometry::Pixels>& bounds,
                                    loom::window::Window&, loom::app::App& a) {
                               if (auto strong = weak.upgrade()) {
                                 a.update_entity(*strong, [&](TextInputRenderer& r, loom::app::Context<TextInputRenderer>&) {
                                   r.viewport_size = {bounds.size.width.value, bounds.size.height.value};
                                 });
                               }
                             },
                             loom::element::ElementId::name("text_input_bounds"))
                             .into_element());

  if (multi_line) {
    // Read while the div is being built, before request_layout lays out this frame's text, so the
    // spacer has the content size known at this point.
    const Vec2 content = r.scroll_size;
    auto area = scroll_area::ScrollArea::new_at_caller(std::source_location::current());
    auto& s = area.style();
    // Absolute position with zero insets stretches the scroll area over the whole div without
    // taking room from the other children.
    s.position = loom::style::Position::Absolute;
    const loom::geometry::Length zero(loom::geometry::px(0));
    s.inset.top = zero;
    s.inset.right = zero;
    s.inset.bottom = zero;
    s.inset.left = zero;
    // The spacer is empty and only gives the area something to scroll: 900 pixels of content in a
    // 200 pixel high area leaves 700 pixels of travel. The text itself is drawn by the text
    // element.
    auto spacer = loom::components::div().style([content](loom::style::StyleRefinement& r) {
      r.size.width = loom::geometry::Length(loom::geometry::px(content.x));
      r.size.height = loom::geometry::Length(loom::geometry::px(content.y));
    });
    // Area and text element share this handle: the element reads its offset before prepaint and
    // writes back a changed one.
    div.children.push_back(std::move(area).scroll_handle(r.scroll_handle).child(std::move(spacer).into_element()).into_element());
  }

  if (!disabled) {
    div.interactivity.key_context = loom::keymap::KeyContext::parse("TextInput").value();
    // Set after element_style was stored, and it replaces a mouse cursor chosen by the style steps
    // or the base.
    div.interactivity.base_style->mouse_cursor = loom::style::CursorStyle::IBeam;
    add_common_listeners(div, input);
  }
  // Runs after the common listeners are in place and before the text element is added, so children
  // added by the callback still come before the text.
  if (r.extend_element) r.extend_element(div, window, app);
  div.children.push_back(TextInputElement(input).into_element());
  return std::move(div).into_element();
}

}  // namespace headless::components::text_input::xcomponents

namespace headless::components::text_input {

loom::element::AnyElement TextInputRenderer::render(loom::window::Window& window, loom::app::App& app) {
  auto entity = self.upgrade();
  // The strong handle is needed for the listeners and the text element; without it there is
  // nothing they could lease later, so this stops at once.
  if (!entity) xstd::panic("a text input's renderer renders without its entity");
  return xcomponents::text_input_div(*this, *entity, window, app);
}

}  // namespace headless::components::text_input
