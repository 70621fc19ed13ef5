/*
 * Keeps a window's toasts, times their dismissal and draws the newest ones over the rest of the
 * window. Pushing a toast records its view, starts a timer if it has a duration and subscribes to
 * its renderer. The timer does not remove anything: it sends a dismiss event, the toast plays its
 * exit and reports the end through the same renderer, and only then does the subscription erase
 * the entry. Timer, toast and toaster thus meet in that renderer and in the toast's shared state.
 */
#include "headless/components/toaster/toaster.h"

#include <algorithm>

#include "headless/components/popover/anchored_element.h"
#include "loom/components/any_view_render.h"
#include "loom/components/deferred.h"
#include "xlog/xlog.h"

namespace headless::components::toaster {

namespace {

constexpr const char* kTarget = "headless::components::toaster::toaster::toaster";
using loom::app::App;
using loom::window::Window;
using popover::PopoverEvent;

// Gives "Some(1.5s)" or "None" for the debug log.
std::string debug_duration(const std::optional<ToastDuration>& d) { return d ? "Some(" + d->debug() + ")" : "None"; }

// The renderer is held weakly while the timer runs: the application may
// quit meanwhile, and a toast already gone needs no dismissal.
loom::executor::Task<void> dismiss_after(loom::app::AsyncApp cx, loom::element::ElementId id,
                                         loom::entity::WeakEntity<ToastElementRenderer> renderer, ToastDuration duration,
                                         std::source_location where) {
  // The parameters are taken by value so that they live in the coroutine's frame; the lambda that
  // started it may be gone when the timer ends.
  co_await cx.background_executor().timer(duration.to_nanoseconds());
  XLOG_DEBUG(kTarget, "dismiss, toast_id={}", id.debug());
  auto done = cx.update([&](App& app) {
    (void)renderer.update(app, [](ToastElementRenderer&, loom::app::Context<ToastElementRenderer>& rcx) {
      rcx.emit(PopoverEvent::dismiss());
    });
  });
  // The update fails when the application has ended during the wait. The error is logged under the
  // location handed in by the code that started the timer.
  if (done.is_error()) {
    xlog::detail::emit(xlog::Level::Error, kTarget, where.file_name(), where.line(), "app was released");
  }
}

}  // namespace

loom::entity::Entity<Toaster> Toaster::new_entity(ToastPlacement placement, App& app) {
  // The entries live in an entity of their own; the Toaster holds a handle to it and the
  // placement.
  auto list = app.new_entity<ToastList>([](auto&) { return ToastList {}; });
  return app.new_entity<Toaster>([&](auto&) { return Toaster {list, placement}; });
}

void Toaster::push_toast(const loom::entity::Entity<Toast>& toast, loom::app::Context<Toaster>& cx) {
  // Here the toast serves as its own view; the other overload does all the work.
  push_toast(toast, loom::components::AnyView::from(toast), cx);
}

void Toaster::push_toast(const loom::entity::Entity<Toast>& toast, loom::components::AnyView view,
                         loom::app::Context<Toaster>& cx) {
  App& app = cx.app();
  // The values are copied out so that this borrow of the state has ended before the position is
  // written through another one.
  auto [renderer, id, duration] = [&] {
    auto s = toast.read(app).state->borrow_mut();
    return std::tuple(s->event_target.get(), s->toast_id, s->duration);
  }();
  // The cast relies on ToastPlacement having the same numbers as ToastState::position, for example
  // BottomLeft = 5. Renumbering one without the other would make toasts slide in the wrong
  // direction.
  toast.update(app, [&](Toast& t, auto&) { t.state->borrow_mut()->position = static_cast<std::uint8_t>(placement); });
  XLOG_DEBUG(kTarget, "toast_id={}", id.debug());
  XLOG_DEBUG(kTarget, "toast_timeout={}", debug_duration(duration));
  if (duration) {
    // The time counts from the push, whether or not the toast is among those shown. The task is
    // detached, so nothing has to hold it while it waits.
    app.spawn([id, weak = renderer.downgrade(), d = *duration](loom::app::AsyncApp async) {
         return dismiss_after(std::move(async), id, weak, d, std::source_location::current());
       })
        .detach();
  }
  toasts.update(app, [&](ToastList& list, auto&) { list.toasts.push_back({toast, std::move(view)}); });
  cx.notify();

  XLOG_DEBUG("loom::app::app::entity", "notify_entity={}", loom::type_name<ToastElementRenderer>());
  XLOG_DEBUG("loom::app::app::entity", "notify_entity_id={}", renderer.entity_id().debug());
  XLOG_DEBUG("loom::app::app::entity", "notify_entity_event_callbacks.len={}", app.event_listeners().key_count());
  // The listener is detached and therefore holds the toaster weakly, so it does not keep a closed
  // window's toaster alive.
  app.subscribe<ToastElementRenderer, PopoverEvent>(
         renderer,
         [id, toaster = cx.weak_entity()](loom::entity::Entity<ToastElementRenderer>, const PopoverEvent& event, App& app) {
           // The close request passes through this listener too and is ignored, as the entry must
           // stay until the exit has been drawn.
           if (!event.is(PopoverEvent::Kind::DismissCompleted)) return;
           auto strong = toaster.upgrade();
           if (!strong) return;
           strong->update(app, [&](Toaster& t, auto&) {
             t.toasts.update(app, [&](ToastList& list, auto&) {
               std::erase_if(list.toasts, [&](const ToastEntry& each) {
                 // Entries are matched by the id read at push time, so ids must be distinct and
                 // stay unchanged: two toasts with the same id would both go when the first one
                 // ends.
                 return each.toast.read(app).state->get().toast_id == id;
               });
             });
           });
         })
      .detach();
}

loom::element::AnyElement Toaster::render(Window& window, App& app) {
  const auto& all = toasts.read(app).toasts;
  const std::size_t shown = std::min(all.size(), kShownToasts);
  std::vector<loom::components::AnyView> last;
  last.reserve(shown);
  // Takes the tail of the list in push order: with 7 toasts it starts at index 2 and ends at 6, so
  // the newest is lowest in the column for every placement. An empty list gives no views.
  for (auto it = all.end() - static_cast<std::ptrdiff_t>(shown); it != all.end(); ++it) last.push_back(it->view);
  XLOG_DEBUG(kTarget, "toast_entities.len={}", shown);

  using loom::style::AlignContent;
  using loom::style::AlignItems;
  const auto viewport = window.viewport_size();
  auto container = loom::components::div().style([&](loom::style::StyleRefinement& s) {
    s.padding = {loom::geometry::DefiniteLength::pixels(8), loom::geometry::DefiniteLength::pixels(8),
                 loom::geometry::DefiniteLength::pixels(8), loom::geometry::DefiniteLength::pixels(8)};
    // The container fills the viewport so that its alignment places the stack relative to the
    // window; the 8 px padding keeps the stack off the edges.
    s.size.width = loom::geometry::Length(viewport.width);
    s.size.height = loom::geometry::Length(viewport.height);
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    // In a column, align_items picks the horizontal place and justify_content the vertical one, so
    // BottomRight is FlexEnd with End.
    switch (placement) {
      case ToastPlacement::TopLeft: s.align_items = AlignItems::FlexStart; s.justify_content = AlignContent::Start; break;
      case ToastPlacement::TopCenter: s.align_items = AlignItems::Center; s.justify_content = AlignContent::Start; break;
      case ToastPlacement::TopRight: s.align_items = AlignItems::FlexEnd; s.justify_content = AlignContent::Start; break;
      case ToastPlacement::BottomRight: s.align_items = AlignItems::FlexEnd; s.justify_content = AlignContent::End; break;
      case ToastPlacement::BottomCenter: s.align_items = AlignItems::Center; s.justify_content = AlignContent::End; break;
      case ToastPlacement::BottomLeft: s.align_items = AlignItems::FlexStart; s.justify_content = AlignContent::End; break;
    }
  });
  auto stack = loom::components::div().style([](loom::style::StyleRefinement& s) {
    s.display = loom::style::Display::Flex;
    s.flex_direction = loom::style::FlexDirection::Column;
    s.gap.width = loom::geometry::DefiniteLength::rems(0.75f);
    s.gap.height = loom::geometry::DefiniteLength::rems(0.75f);
  });
  for (const auto& view : last) stack.children.push_back(view.into_element());
  container.children.push_back(std::move(stack).into_element());
  // NOTE: drawn after the rest of the window so that toasts are above
  // every other element, overlays included.
  return loom::components::deferred(
      popover::anchored_at_window_origin(std::move(container).into_element()).into_element(), 0);
}

}  // namespace headless::components::toaster
