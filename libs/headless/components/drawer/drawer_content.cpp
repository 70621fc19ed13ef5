/*
 * Draws the edge panel anew each frame and lays out drawer form entries. A render steps the shared
 * modal fade, copies style, callbacks and placement out of the drawer state, and fills a sectioned
 * scroll area from the callbacks. It then shifts the panel from its edge by the open fraction,
 * notes the edge in the placement record, and gives panel and backdrop to the popover anchor. The
 * form entry style stands apart from this and depends only on its arguments.
 */
#include "headless/components/drawer/drawer_content.h"

#include <string>

#include "headless/actions.h"
#include "headless/components/popover/list_content.h"
#include "headless/components/popover/popover_backdrop.h"
#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
#include "loom/components/any_view_render.h"
#include "loom/components/empty.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::drawer {

namespace {
constexpr const char* kContentTarget = "headless::components::drawer::drawer_content::drawer_content";
constexpr const char* kLikeTarget = "headless::components::drawer::drawer_content::drawer_content_like";
using loom::app::App;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::window::Window;

// Steps count from 1, so step 2 reads space[1]. Zero is refused along with steps past the end,
// since n - 1 would wrap round to a huge index.
float step(std::span<const float> space, std::size_t n) {
  if (n == 0 || n > space.size()) {
    xstd::panic("space scale has no step " + std::to_string(n) + " (it has " + std::to_string(space.size()) + ")");
  }
  return space[n - 1];
}
}  // namespace

loom::entity::Entity<DrawerContent> DrawerContent::new_entity(DrawerStateRc drawer, popover::PopoverContentStateRc popover,
                                                              App& app) {
  return app.new_entity<DrawerContent>([&](loom::app::Context<DrawerContent>& cx) {
    return DrawerContent {drawer, popover, popover::forward_renderer_events<DrawerContent>(popover, cx), cx.weak_entity(),
                          std::nullopt};
  });
}

SharedCell<DrawerState>::Borrow drawer_content_state_mut(DrawerContent& content) { return content.drawer->borrow_mut(); }

float DrawerContent::progress(App& app) const { return motion_value ? motion_value->read(app).current() : 0.0f; }

loom::element::AnyElement DrawerContent::render(Window& window, App& app) {
  const auto state = popover::renderer_state(popover, app);
  if (!state) return loom::components::empty();
  const auto id = loom::element::ElementId::name("DrawerContent");
  const dialog::ModalMotion m = dialog::step_modal_motion(id, *state, popover, kContentTarget, window, app);
  motion_value = m.value;
  const float p = m.progress;

  auto backdrop = dialog::modal_backdrop(m, popover);
  auto [focus, record] = [&] {
    auto s = popover->borrow_mut();
    return std::pair(s->focus_handle, s->placement);
  }();
  // The borrow ends with the lambda, which matters because both callbacks below receive the drawer
  // cell and may borrow it. If they change the style, the callbacks or the placement there, this
  // frame still uses the copies taken here.
  auto [content_style, sections, header, placement] = [&] {
    auto d = drawer->borrow_mut();
    return std::tuple(d->content_style, d->sections, d->header, d->placement);
  }();

  auto self = this->self;
  sectioned_scroll_area::SectionedScrollArea area;
  std::optional<loom::style::StyleRefinement> refinement;
  if (content_style) refinement = loom::style::fold_style_modifiers(content_style);
  auto panel = std::move(area)
                   .occlude()
                   .debug_selector("drawer_content_test_id")
                   .refine_style(refinement)
                   .track_focus(focus)
                   .trap_tab()
                   .key_context("DrawerContent")
                   .on_action<headless::drawer_content::Cancel>(
                       [self](const auto&, Window&, App& a) { drawer_content_like::cancel(self, a); });
  if (sections) {
    // The sections are built before the header, so the header builder sees state changes made by
    // the sections callback. A null callback adds nothing.
    for (auto& section : (*sections)(drawer, window, app)) (void)std::move(panel).child(std::move(section));
  }
  if (header) (void)std::move(panel).header((*header)(drawer, window, app));
  auto& s = panel.style();
  // One formula serves both directions: -2 rem at p = 0, -1.5 at p = 0.25, 0 at p = 1. The
  // negative inset pushes the panel out past its own edge, so closing retraces the opening. It is
  // set after the content style and so replaces an inset given there on that side.
  const Length inset(FixedLength::rems(2.0f * p - 2.0f));
  switch (placement) {
    case popover::DrawerPlacement::Top: s.inset.top = inset; break;
    case popover::DrawerPlacement::Bottom: s.inset.bottom = inset; break;
    case popover::DrawerPlacement::Left: s.inset.left = inset; break;
    case popover::DrawerPlacement::Right: s.inset.right = inset; break;
  }
  s.opacity = p;

  // The temporary borrow ends with this statement, before popover_anchor_div is given the same
  // record.
  record->borrow_mut()->drawer_placement = placement;
  auto out = popover::popover_anchor_div(record, std::move(backdrop), std::move(panel).into_element(), window);
  out.children.push_back(loom::components::AnyView::from(m.value).into_element());
  return std::move(out).into_element();
}

namespace drawer_content_like {
void cancel(const loom::entity::WeakEntity<DrawerContent>& content, App& app) { popover::content_cancel(content, app, kLikeTarget); }
}  // namespace drawer_content_like

// Works on its own copy of the style and leaves fields it does not set as they came: the direction
// when there is a gap, the gap and alignment when there is none. The largest step used sets how
// long the scale must be: 4 entries for sizes 0 and 1, 5 for size 2, 6 above that. Size 3, for
// example, takes its sides from space[5] and its bottom from space[4].
loom::style::StyleRefinement form_entry_style(loom::style::StyleRefinement style, bool with_gap, std::uint8_t size,
                                              std::span<const float> space) {
  using loom::geometry::DefiniteLength;
  style.display = loom::style::Display::Flex;
  if (with_gap) {
    const auto gap = DefiniteLength::pixels(step(space, 2));
    style.gap.width = gap;
    style.gap.height = gap;
    style.align_items = loom::style::AlignItems::FlexStart;
  } else {
    style.flex_direction = loom::style::FlexDirection::Column;
  }
  const float side = step(space, size <= 1 ? 4 : size == 2 ? 5 : 6);
  style.padding.left = DefiniteLength::pixels(side);
  style.padding.right = DefiniteLength::pixels(side);
  style.padding.bottom = DefiniteLength::pixels(step(space, size <= 1 ? 4 : 5));
  return style;
}

}  // namespace headless::components::drawer
