/*
 * Draws one thread's messages as a virtualised list and keeps that list alive between frames. Each
 * render fetches a list state and an event subscription from the window's element state, creating
 * both on the first frame and reusing them afterwards. Message events then splice items in that
 * list state, while the row callback reads the message list afresh whenever a row is asked for.
 * The list state must exist before the subscription, because the event handler captures it.
 */
#include "windows/ai_chat_window/xcomponents/thread_section/thread_section.h"

#include <memory>

#include "headless/components/scrollbar/scrollbar.h"
#include "loom/components/div.h"
#include "loom/components/empty.h"
#include "loom/components/list.h"
#include "windows/ai_chat_window/xcomponents/messages_section/message_view.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::thread_section::thread_section {

using loom::app::App;
using loom::app::Entity;
using loom::app::ListChangeEvent;
using loom::components::ListState;
using loom::element::ElementId;
using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
using models::message::Message;
using models::thread::MessageList;

namespace {

// A value kept in the window's element state under (owner, name), made by
// `make` the first time.
template <class T, class Make>
T named_state(const ElementId& owner, const char* name, Window& window, Make&& make) {
  // The id pushed here has to be popped again after the lookup, or ids made later in this frame
  // would nest under it. Because the name is part of the id, one owner can hold several values, as
  // render does with its list state and its subscription.
  auto gid = window.push_element_id(ElementId::named_child(owner, xstd::SharedString::from_static(name)));
  // The callback hands back a pair: the result for the caller and the value the window keeps. The
  // copy is taken before the original is moved into the pair. T should therefore be a handle whose
  // copies share their contents, since the caller only gets a copy.
  T value = window.with_element_state<T>(gid, [&](std::optional<T> kept, Window&) {
    if (!kept) kept = make();
    T copy = *kept;
    return std::pair(std::move(copy), std::move(*kept));
  });
  window.pop_element_id();
  return value;
}

// The padding sits inside the row, so it scrolls away with the messages and does not shrink the
// viewport.
loom::element::AnyElement padded(loom::element::AnyElement view, bool top) {
  return loom::components::div()
      .style([top](StyleRefinement& s) {
        s.size.width = Length(DefiniteLength::fraction(1));
        s.size.height = Length(DefiniteLength::fraction(1));
        if (top)
          s.padding.top = DefiniteLength(FixedLength::rems(kEndPaddingRems));
        else
          s.padding.bottom = DefiniteLength(FixedLength::rems(kEndPaddingRems));
      })
      .child(std::move(view))
      .into_element();
}

}  // namespace

// Turns one event into a splice of the range [first, second) replaced by a number of new items. An
// insert at 3 is splice(3, 3, 1), which replaces nothing and adds one; a removal at 3 is splice(3,
// 4, 0), which drops item 3 alone.
void on_message_vec_event(ListState list, const ListChangeEvent<Message>& event) {
  switch (event.kind) {
    case ListChangeEvent<Message>::Kind::Inserted: list.splice_items(event.index, event.index, 1); break;
    case ListChangeEvent<Message>::Kind::Removed:
      // The bound check skips a removal for an index the list state has no item for, which would
      // otherwise splice past its end.
      if (event.index < list.item_count()) list.splice_items(event.index, event.index + 1, 0);
      break;
    case ListChangeEvent<Message>::Kind::Cleared: break;
  }
}

loom::element::AnyElement render_message_row(const RowHandles& handles, std::size_t index, Window& window, App& app) {
  const MessageList& messages = handles.messages.read(app);
  if (index >= messages.size()) return loom::components::empty();
  XLOG_DEBUG(kThreadSectionTarget, "ix={}", index);
  const Entity<Message> entity = messages[index];
  const std::size_t count = messages.size();
  // The row's id comes from the message, not from its index, so it stays with the message when
  // rows above are inserted or removed.
  messages_section::MessageViewProps props {entity.read(app),
                                            ElementId::integer(static_cast<std::uint64_t>(entity.read(app).id)),
                                            entity,
                                            handles.openai,
                                            handles.window_state,
                                            handles.app_state};
  // The role is read before props is moved into one of the two views. Any role other than
  // Assistant is drawn as a user message.
  const bool assistant = props.message.role == models::message::MessageRole::Assistant;
  loom::element::AnyElement view = assistant ? messages_section::AssistantMessage(std::move(props)).into_element()
                                             : messages_section::UserMessage(std::move(props)).into_element();
  (void)window;
  // The last row is tested before the first, so a lone message (index 0, count 1) gets the bottom
  // padding only.
  if (index + 1 == count) return padded(std::move(view), false);
  if (index == 0) return padded(std::move(view), true);
  return view;
}

loom::element::AnyElement ThreadSection::render(Window& window, App& app) {
  const Entity<MessageList> messages = m_thread.read(app).message_vec_entity;
  const std::size_t count = messages.read(app).size();
  // The count matters only on the first frame, when the list state is made; later frames get the
  // kept one and ignore it. From then on the item count changes through the events alone.
  const ListState list = named_state<ListState>(m_id, "list_state", window, [&] {
    return ListState(count, loom::components::ListAlignment::Bottom, loom::geometry::px(kOverdraw));
  });
  (void)named_state<std::shared_ptr<loom::app::Subscription>>(m_id, "message_vec_subscription", window, [&] {
    // The shared pointer lets the copy returned by named_state be dropped while the kept one holds
    // the subscription. It is made in the same render that counted the messages. The handler stays
    // tied to the message list of that first frame, so a section id must keep standing for the
    // same thread.
    return std::make_shared<loom::app::Subscription>(app.subscribe<MessageList, ListChangeEvent<Message>>(
        messages, [list](Entity<MessageList>, const ListChangeEvent<Message>& event, App&) { on_message_vec_event(list, event); }));
  });
  RowHandles handles {messages, m_openai, m_window_state, m_app_state};
  auto rows = loom::components::list(list, [handles](std::size_t index, Window& w, App& a) {
                return render_message_row(handles, index, w, a);
              })
                  .with_sizing(loom::components::List::Sizing::StyleSized)
                  .with_style([](StyleRefinement& s) { s.flex_grow = 1; });
  auto scrollbar = loom::components::div()
                       .style([](StyleRefinement& s) {
                         // The bar is positioned against the root div below, which is Relative for
                         // this reason, and takes no width from the rows. It is given the same
                         // list state as the rows, so both work on one scroll position.
                         s.position = loom::style::Position::Absolute;
                         s.inset.top = s.inset.right = s.inset.bottom = Length(DefiniteLength::pixels(0));
                       })
                       .child(headless::components::scrollbar::Scrollbar::vertical(ElementId::name("thread_scrollbar"), list)
                                  .into_element());
  return loom::components::div()
      .style([](StyleRefinement& s) {
        s.display = loom::style::Display::Flex;
        s.flex_direction = loom::style::FlexDirection::Column;
        s.size.width = Length(DefiniteLength::fraction(1));
        s.size.height = Length(DefiniteLength::fraction(1));
        s.padding.left = s.padding.right = DefiniteLength(FixedLength::rems(1));
        s.position = loom::style::Position::Relative;
      })
      .child(std::move(rows).into_element())
      .child(std::move(scrollbar).into_element())
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::thread_section::thread_section
