/*
 * Drives a running chat program from a test: the seed fills the database, the window gets its
 * size, and the helpers turn pointer, wheel and key actions into simulated platform events.
 * Targets are found by the names under which the last frame recorded its bounds, so what a lookup
 * sees is only as fresh as that frame. For that reason the input helpers end with a redraw. Work
 * that needs the test clock goes through step(), and work of the runtime through wait_for().
 */
#pragma once
// The threads of the real chat window's open conversation: the program
// started on the test platform over a seeded database file, its window
// made large, a conversation opened from its sidebar; clicks, hovers,
// scrolls and keys reach the conversation view's rows, pills, dialogs and
// drawers.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "chat_sidebar_fixture.h"
#include "windows/xtoaster/xtoaster.h"

namespace test_fixtures {

using Bounds = loom::geometry::Bounds<Pixels>;

// A message of the seed: role and stored content (a JSON text).
struct Seeded {
  std::string role;
  // Stored as it is, so plain text has to go through json_text first.
  std::string content;
  bool pinned { false };
};

inline std::int64_t add_thread_of(Pool& pool, std::int64_t conversation_id, const std::string& provider, const std::string& model) {
  auto r = rows(pool, Statement(Sql("INSERT INTO threads (conversation_id, provider_id, model_id) VALUES (?, ?, ?) RETURNING id"),
                                {Value(conversation_id), Value(provider), Value(model)}));
  return r.at(0).try_get_i64("id").value().value();
}

inline std::int64_t add_message(Pool& pool, std::int64_t thread_id, const Seeded& m) {
  // An unpinned message binds an empty Value() rather than false.
  auto r = rows(pool, Statement(Sql("INSERT INTO messages (thread_id, role, content, is_pinned) VALUES (?, ?, ?, ?) RETURNING id"),
                                {Value(thread_id), Value(m.role), Value(m.content), m.pinned ? Value(true) : Value()}));
  return r.at(0).try_get_i64("id").value().value();
}

// Escapes quotes, backslashes and newlines only; other control characters pass through as they
// are, so seeds keep to text without them. The text a"b comes out as "a\"b", outer quotes
// included.
inline std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

struct ThreadsUi : ChatUi {
  loom::window::AnyWindowHandle view;

  // The seed is handed to ChatUi, which is built before this body runs, so ids that a seed lambda
  // stores are set once the constructor returns. Tests that measure names or growing replies pass
  // with_text as true, since text takes no room otherwise.
  explicit ThreadsUi(const std::function<void(Pool&)>& seed = nullptr, std::uint8_t variant = 0, float width = 1500,
                     float height = 900, bool with_text = false)
      : ChatUi(seed, variant, nullptr, with_text) {
    view = launch->started.chat_window;
    threads_window().simulate_resize({loom::geometry::px(width), loom::geometry::px(height)});
    redraw();
  }

  loom_testing::TestPlatformWindow& threads_window() { return launch->window(); }

  // Opens the conversation from the chat window's sidebar and waits for it.
  void open(std::int64_t conversation_id) {
    ASSERT_TRUE(click("conversation_row_" + std::to_string(conversation_id)));
    // A click that landed does not yet mean an open conversation; the id in the window's state
    // tells when it is there.
    settle([&] {
      return with_app([&](App& app) { return state().read(app).conversation_entity.read(app).id == conversation_id; });
    });
    redraw();
  }
  void redraw() {
    // Pending work is drained before the first frame, so that its changes are in it, and again
    // before the second, so that whatever the first frame set off is laid out too.
    launch->cx.run_until_parked();
    with_app([&](App& app) { (void)app.update_window(view, [](Window& w, App&) { w.request_redraw(); }); });
    threads_window().simulate_frame();
    launch->cx.run_until_parked();
    threads_window().simulate_frame();
  }
  // Draws frames while the clock moves on: popovers enter and leave.
  void step(int frames = 14) {
    // The default of 14 frames at 16 ms moves the test clock on by 224 ms. The clock advances
    // before each redraw so that the frame sees the new time.
    for (int i = 0; i < frames; ++i) {
      launch->cx.platform().advance_clock(std::chrono::milliseconds(16));
      redraw();
    }
  }
  // Until the runtime's work is done, then draws.
  void wait_for(const std::function<bool()>& done) {
    ASSERT_TRUE(run_until(launch->cx, done));
    redraw();
  }
  std::optional<Bounds> at(const std::string& name) {
    std::optional<Bounds> out;
    with_app([&](App& app) {
      (void)app.update_window(view, [&](Window& w, App&) {
        // Reads the last rendered frame. A name that was not drawn gives nullopt, which tests also
        // use to check that something is absent.
        const auto& m = w.rendered_frame().named_bounds;
        if (auto it = m.find(name); it != m.end()) out = it->second;
      });
    });
    return out;
  }
  void move_to(float x, float y) {
    threads_window().simulate_input(loom::window::MouseMoveEvent {{loom::geometry::px(x), loom::geometry::px(y)}, std::nullopt, {}});
    redraw();
  }
  void press_at(float x, float y) {
    using loom::geometry::px;
    auto& w = threads_window();
    // The pointer arrives before the button goes down, and no frame is drawn until all three
    // events are in.
    w.simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
    w.simulate_input(loom::window::MouseDownEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    w.simulate_input(loom::window::MouseUpEvent {loom::window::MouseButton::Left, {px(x), px(y)}, {}, 1});
    redraw();
  }
  bool press(const std::string& name) {
    auto b = at(name);
    // EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and do not fit a
    // method that returns bool.
    EXPECT_TRUE(b) << name;
    if (!b) return false;
    press_at(b->origin.x.value + b->size.width.value / 2, b->origin.y.value + b->size.height.value / 2);
    return true;
  }
  // The dialog's Danger button, right of its Cancel.
  bool confirm_dialog() {
    auto cancel = at("cancel_button");
    EXPECT_TRUE(cancel);
    if (!cancel) return false;
    // The Danger button is reached by position: 30 px past Cancel's right edge, at its middle
    // height. With Cancel at x 600 and 80 wide, the press lands at x 710.
    press_at(cancel->origin.x.value + cancel->size.width.value + 30, cancel->origin.y.value + cancel->size.height.value / 2);
    step();
    return true;
  }
  void scroll_at(float x, float y, float dy) {
    using loom::geometry::px;
    threads_window().simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
    loom::window::ScrollWheelEvent e;
    e.position = {px(x), px(y)};
    // A positive dy moves the view towards the top of the thread, a negative one towards its end.
    e.delta = loom::window::ScrollDelta {loom::window::ScrollDelta::Kind::Pixels, 0, dy};
    threads_window().simulate_input(e);
    redraw();
  }
  void key(const char* keystroke) {
    auto k = loom::keyboard::Keystroke::parse(keystroke).value();
    threads_window().simulate_input(loom::window::KeyDownEvent {k, false, false});
    threads_window().simulate_input(loom::window::KeyUpEvent {k});
    redraw();
  }
  void type(const std::string& text) {
    auto& w = threads_window();
    for (char c : text) {
      // Goes byte by byte, so the text has to be ASCII. The space key has a name of its own, while
      // the inserted text stays a blank.
      w.simulate_input(loom::window::KeyDownEvent {{c == ' ' ? std::string("space") : std::string(1, c), std::string(1, c), {}}, false, false});
      auto handler = w.take_input_handler();
      ASSERT_TRUE(handler) << "no input handler registered";
      handler->replace_text_in_range(std::nullopt, std::string(1, c));
      // The handler was taken out of the window, so it is handed back for the next character to
      // find.
      w.set_input_handler(std::move(handler));
    }
    redraw();
  }
  // Over the middle of the named bounds.
  void hover(const std::string& name) {
    auto b = at(name);
    ASSERT_TRUE(b) << name;
    move_to(b->origin.x.value + b->size.width.value / 2, b->origin.y.value + b->size.height.value / 2);
  }
  std::optional<std::string> clipboard() {
    auto item = launch->cx.platform().read_clipboard();
    if (!item || item->entries.empty()) return std::nullopt;
    // Only the first entry counts; one that is not text gives nullopt like an empty clipboard.
    if (const auto* text = std::get_if<loom::platform::ClipboardString>(&item->entries[0])) return text->text;
    return std::nullopt;
  }
  std::vector<std::string> toasts() {
    return with_app([&](App& app) {
      return quorvel_ai_chat::windows::xtoaster::toast_texts(app, state().read(app).toaster_entity);
    });
  }
  std::size_t threads_overlays() {
    return with_app([&](App& app) {
      std::size_t n = 0;
      (void)app.update_window(view, [&](Window& w, App& a) {
        n = loom::components::window_root::root_entity(w).read(a).overlays.size();
      });
      return n;
    });
  }
};

// The id 700 with "copy" gives "message_700_copy", the name to pass to at() or press().
inline std::string message_button(std::int64_t message_id, const char* action) {
  return fmt::format("message_{}_{}", message_id, action);
}
inline std::string thread_button(std::int64_t thread_id, const char* action) {
  return fmt::format("thread_{}_{}", thread_id, action);
}

}  // namespace test_fixtures
