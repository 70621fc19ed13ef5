/*
 * Draws the dialog anew each frame from two shared cells, the popover's state and the dialog's
 * own. A render first steps the fade, then copies what it needs out of both cells, builds the box,
 * writes margin and width into the placement record, and hands record, backdrop and box to the
 * popover anchor. The Cancel action takes a separate path, through the weak handle to
 * content_cancel.
 */
#include "headless/components/dialog/dialog_content.h"

#include "headless/actions.h"
#include "headless/components/popover/list_content.h"
#include "headless/components/popover/popover_backdrop.h"
#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "xlog/xlog.h"

namespace headless::components::dialog {

namespace {
constexpr const char* kContentTarget = "headless::components::dialog::dialog_content::dialog_content";
constexpr const char* kLikeTarget = "headless::components::dialog::dialog_content::dialog_content_like";
using loom::app::App;
using loom::window::Window;
}  // namespace

loom::entity::Entity<DialogContent> DialogContent::new_entity(DialogStateRc dialog, popover::PopoverContentStateRc popover,
                                                              App& app) {
  return app.new_entity<DialogContent>([&](loom::app::Context<DialogContent>& cx) {
    // The entity owns the forwarding subscription, so events are forwarded as long as the content
    // lives. The motion value stays empty until a render fills it.
    return DialogContent {dialog, popover, popover::forward_renderer_events<DialogContent>(popover, cx), cx.weak_entity(),
                          std::nullopt};
  });
}

SharedCell<DialogState>::Borrow dialog_content_state_mut(DialogContent& content) { return content.dialog->borrow_mut(); }

float DialogContent::progress(App& app) const { return motion_value ? motion_value->read(app).current() : 0.0f; }

loom::element::AnyElement DialogContent::render(Window& window, App& app) {
  const auto state = popover::renderer_state(popover, app);
  if (!state) return loom::components::empty();
  const auto id = loom::element::ElementId::name("DialogContent");
  const ModalMotion m = step_modal_motion(id, *state, popover, kContentTarget, window, app);
  motion_value = m.value;
  const float p = m.progress;

  auto backdrop = dialog::modal_backdrop(m, popover);
  auto [focus, record] = [&] {
    auto s = popover->borrow_mut();
    return std::pair(s->focus_handle, s->placement);
  }();
  // Values are copied out so that the borrow ends with the lambda. The body builder runs later and
  // may then borrow the dialog state itself.
  auto [content_style, margin, width, body] = [&] {
    auto d = dialog->borrow_mut();
    return std::tuple(d->content_style, d->center_margin, d->width, d->body);
  }();

  // The handler outlives this call, so it captures a copy of the weak handle, which does not keep
  // the content alive.
  auto self = this->self;
  loom::components::Div box = loom::components::div()
                                  .with_id(id)
                                  .block_mouse(loom::window::HitboxBlocking::BlockAll)
                                  .track_focus(focus)
                                  .trap_tab()
                                  .key_context(loom::keymap::KeyContext::parse("DialogContent").value())
                                  .on_action<headless::dialog_content::Cancel>(
                                      [self](const auto&, Window&, App& a) { dialog_content_like::cancel(self, a); });
  auto& s = *box.interactivity.base_style;
  // The content style goes in first; the assignments below then win, so it cannot override
  // vertical scrolling, position, top inset or opacity.
  if (content_style) loom::style::refine_with_fold(s, content_style);
  s.overflow.y = loom::style::Overflow::Scroll;
  s.position = loom::style::Position::Relative;
  // Opening runs from -2 rem at p = 0 to 0 at p = 1, closing from 0 at p = 1 to 2 rem at p = 0. At
  // p = 0.25 that is -1.5 opening and 1.5 closing.
  const float top = m.dismissing ? 2.0f - 2.0f * p : 2.0f * p - 2.0f;
  s.inset.top = loom::geometry::Length(loom::geometry::FixedLength::rems(top));
  s.opacity = p;
  if (body) box.children.push_back((*body)(window, app));

  {
    // The block ends this borrow before popover_anchor_div is given the same record.
    auto r = record->borrow_mut();
    r->center_px = margin;
    r->center_width = width;
  }
  auto out = popover::popover_anchor_div(record, std::move(backdrop), std::move(box).into_element(), window);
  out.children.push_back(loom::components::AnyView::from(m.value).into_element());
  return std::move(out).into_element();
}

namespace dialog_content_like {
void cancel(const loom::entity::WeakEntity<DialogContent>& content, App& app) { popover::content_cancel(content, app, kLikeTarget); }
}  // namespace dialog_content_like

}  // namespace headless::components::dialog
