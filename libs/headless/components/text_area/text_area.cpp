/*
 * Turns a text field into a multi-line input by switching its configuration and giving it an
 * extension that adds action handlers to the input's div. Every handler goes through one wrapper,
 * which leases the renderer, runs the edit or move and then reports the selection from before it.
 * The flags are read when the area becomes an element, so they have to be set by then.
 */
#include "headless/components/text_area/text_area.h"

#include "headless/actions.h"
#include "headless/components/text_input/xaction.h"
#include "headless/components/text_input/xelement.h"
#include "loom/components/div.h"
#include "xlog/xlog.h"

namespace headless::components::text_area {

namespace {

using loom::components::Div;
using Input = loom::app::Entity<TextInputRenderer>;
namespace a = headless::text_input;

template <class A, class F>
void on(Div& div, const Input& input, F f) {
  (void)std::move(div).on_action<A>([input, f](const A&, loom::window::Window& w, loom::app::App& app) {
    text_input::lease(input, w, app, [&](TextInputRenderer& r, TextInputHost& host) {
      // Has to be read before f runs, which may change it; offer_changed_selection needs the old
      // range.
      const auto before = r.selected_range();
      f(r, host);
      text_input::xaction::offer_changed_selection(before, r, host);
    });
  });
}

}  // namespace

TextArea TextArea::make(loom::element::ElementId id) {
  TextArea area {text_field::TextField::make(std::move(id)), {}};
  area.field.config.multi_line = true;
  return area;
}

TextArea TextArea::new_at_caller(std::source_location where) {
  // The id comes from the call site alone, so areas created by the same call in a loop get equal
  // ids; give those their own through make.
  return make(loom::element::ElementId::code_location(where));
}

loom::element::AnyElement TextArea::into_element() && {
  // The flags are copied into the closure, since the area is used up here and may be gone when the
  // extension runs.
  field.extension = [flags = flags](Div& div, const Input& input) { text_area_extension(div, input, flags); };
  return std::move(field).into_element();
}

void text_area_extension(Div& div, const Input& input, LineBreakFlags flags) {
  on<a::Paste>(div, input, [](TextInputRenderer& r, TextInputHost& host) { text_area_paste(r, host); });
  auto enter_on = [&](EnterKind kind, bool flag) {
    // Captures by value, because this inner function is kept by the handler after the locals here
    // are gone. With its flag off the handler is still registered but leaves the text alone.
    return [kind, flag, flags](TextInputRenderer& r, TextInputHost& host) {
      if (flag) enter(kind, flags, r, host);
    };
  };
  on<a::Enter>(div, input, enter_on(EnterKind::Enter, flags.new_line_on_enter));
  on<a::ShiftEnter>(div, input, enter_on(EnterKind::ShiftEnter, flags.new_line_on_shift_enter));
  on<a::SecondaryEnter>(div, input, enter_on(EnterKind::SecondaryEnter, flags.new_line_on_secondary_enter));
  constexpr const char* kMove = "headless::components::text_area::xaction::text_area_movement_actions";
  constexpr const char* kSelect = "headless::components::text_area::xaction::text_area_selection_actions";
  on<a::Up>(div, input, [=](TextInputRenderer& r, TextInputHost& host) {
    XLOG_DEBUG(kMove, "up");
    move_rows(-1, r, host);
  });
  on<a::Down>(div, input, [=](TextInputRenderer& r, TextInputHost& host) {
    XLOG_DEBUG(kMove, "down");
    move_rows(1, r, host);
  });
  on<a::PageUp>(div, input, [=](TextInputRenderer& r, TextInputHost& host) {
    XLOG_DEBUG(kMove, "page up");
    // The page is measured when the key is pressed, so a resized viewport counts at once. Negating
    // is within range, as the count lies between 0 and the largest 64-bit value.
    move_rows(-page_row_count(r), r, host);
  });
  on<a::PageDown>(div, input, [=](TextInputRenderer& r, TextInputHost& host) {
    XLOG_DEBUG(kMove, "PageDown");
    move_rows(page_row_count(r), r, host);
  });
  on<a::SelectUp>(div, input, [=](TextInputRenderer& r, TextInputHost& host) {
    XLOG_DEBUG(kSelect, "select up");
    select_rows(-1, r, host);
  });
  on<a::SelectDown>(div, input, [=](TextInputRenderer& r, TextInputHost& host) {
    XLOG_DEBUG(kSelect, "select down");
    select_rows(1, r, host);
  });
}

}  // namespace headless::components::text_area
