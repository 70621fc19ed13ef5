/*
 * Starts the application on its own home directory and drives its chat window from a test.
 * Construction fixes the order: settings are written, the database is seeded, the application is
 * launched, and a settled frame is drawn before the test body runs. From then on input goes in as
 * platform events and each input helper ends with a redraw, so bounds looked up by name come from
 * a frame drawn after the input. Model values are read separately, through the window's state
 * entity. The free functions insert rows straight into a pool, either during seeding or behind the
 * running application.
 */
#pragma once
// The real chat window on the test platform over a seeded database file:
// conversations stored before the start, then clicks, keys and typing on
// the window, its named bounds and its state.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "launch_fixture.h"
#include "loom-linux/text/ft_text_system.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"
#include "loom/components/window/window_root.h"
#include "windows/ai_chat_window/ai_chat_window.h"

namespace test_fixtures {

namespace chat = quorvel_ai_chat::windows::ai_chat_window;
using loom::window::Window;

// Member order matters because destruction runs in reverse: the cached state handle goes first,
// then the launched application, and only then the fonts and the home directory it was started on.
struct ChatUi {
  Home home;
  testing_support::PinnedFonts fonts {testing_support::source_dir()};
  std::unique_ptr<Launch> launch;

  // Stored before the start; onboarding's conversations are left out;
  // `prepare` sets the home up further before the start (its settings file
  // too); `with_text` lays text out in the pinned fonts (else no text takes
  // room).
  explicit ChatUi(const std::function<void(Pool&)>& seed = nullptr, std::uint8_t variant = 0,
                  const std::function<void(Home&)>& prepare = nullptr, bool with_text = false) {
    // Runs before the settings are loaded, so a file written by `prepare` is read and carried
    // over, apart from the two fields set below, which win over it.
    if (prepare) prepare(home);
    auto config = AppConfigState::load_from(home.config_path);
    config.is_onboard_conversations_created = true;
    // Only 1 selects ShadowUI; 0 and every other number give Radicle.
    config.theme_variant = variant == 1 ? quorvel_ai_chat::app::app_config_state::ThemeVariant::ShadowUI
                                        : quorvel_ai_chat::app::app_config_state::ThemeVariant::Radicle;
    EXPECT_TRUE(config.save().ok());
    if (seed) {
      // The pool lives only inside this block, so the seeding handle is gone before the launch.
      // The seed inserts rows at once and so relies on xinit having set up the tables.
      auto pool = quorvel_ai_chat::db::xinit(home.data_dir).pool;
      seed(pool);
    }
    // Stays null without `with_text`, and also when creation fails; the failure is then recorded
    // and the start goes on without text layout.
    std::shared_ptr<loom::text::PlatformTextSystem> text;
    if (with_text) {
      auto made = loom_linux::text::FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});
      EXPECT_TRUE(made.ok());
      if (made.ok()) text = std::move(made).value();
    }
    launch = std::make_unique<Launch>(home, loom::platform::WindowAppearance::Light, std::move(text));
    launch->settle();
    (void)state();
    draw();
  }
  // Each call opens a pool of its own on the same data directory, which lets a test check or alter
  // what the application has stored.
  Pool pool() { return quorvel_ai_chat::db::xinit(home.data_dir).pool; }

  template <class F>
  auto with_app(F&& f) {
    // The return type is deduced as a plain value, so a reference returned by `f` comes back as a
    // copy, while a pointer comes back as it is.
    return launch->cx.update([&](App& app) { return f(app); });
  }
  // Kept from the first look: the window state lives as long as the window.
  std::optional<loom::app::Entity<chat::AIChatWindowState>> m_state;
  // The path is window root, then its content view cast to the chat window, then that view's
  // state. The first call needs the window to be open, since `found` is dereferenced unchecked;
  // the constructor makes that call.
  loom::app::Entity<chat::AIChatWindowState> state() {
    if (!m_state) {
      m_state = with_app([&](App& app) {
        std::optional<loom::app::Entity<chat::AIChatWindowState>> found;
        (void)app.update_window(launch->started.chat_window, [&](Window& w, App& a) {
          auto root = loom::components::window_root::root_entity(w);
          auto chat_view = loom::entity::Entity<chat::AIChatWindow>::from_any(root.read(a).content.entity());
          found = chat_view.read(a).state_entity;
        });
        return *found;
      });
    }
    return *m_state;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    with_app([&](App& app) {
      (void)app.update_window(launch->started.chat_window, [&](Window& w, App&) {
        for (const auto& [k, v] : w.rendered_frame().named_bounds) out.push_back(k);
      });
    });
    return out;
  }
  // One round is not enough: the first frame can set off further work, which is run until nothing
  // is pending and followed by a second frame, so that its result can be seen too.
  void draw() {
    launch->cx.run_until_parked();
    with_app([&](App& app) {
      (void)app.update_window(launch->started.chat_window, [](Window& w, App&) { w.request_redraw(); });
    });
    launch->window().simulate_frame();
    launch->cx.run_until_parked();
    launch->window().simulate_frame();
  }
  // Runs the runtime's work to its end, then draws.
  void settle(const std::function<bool()>& done) {
    // A failed ASSERT leaves only this function, so the test body carries on after a wait that
    // never came true.
    ASSERT_TRUE(run_until(launch->cx, done));
    draw();
  }
  // Empty when the last rendered frame has no element of that name, which is how tests see that
  // something is not shown.
  std::optional<loom::geometry::Bounds<Pixels>> named(const std::string& name) {
    std::optional<loom::geometry::Bounds<Pixels>> out;
    with_app([&](App& app) {
      (void)app.update_window(launch->started.chat_window, [&](Window& w, App&) {
        const auto& m = w.rendered_frame().named_bounds;
        if (auto it = m.find(name); it != m.end()) out = it->second;
      });
    });
    return out;
  }
  void click_at(float x, float y, loom::window::MouseButton button = loom::window::MouseButton::Left) {
    using loom::geometry::px;
    auto& w = launch->window();
    w.simulate_input(loom::window::MouseMoveEvent {{px(x), px(y)}, std::nullopt, {}});
    w.simulate_input(loom::window::MouseDownEvent {button, {px(x), px(y)}, {}, 1});
    w.simulate_input(loom::window::MouseUpEvent {button, {px(x), px(y)}, {}, 1});
    draw();
  }
  // Aims at the middle: an origin of 10 and a width of 40 give x = 30. A name that is not drawn
  // records a failure and returns false without sending any input.
  bool click(const std::string& name, loom::window::MouseButton button = loom::window::MouseButton::Left) {
    auto b = named(name);
    EXPECT_TRUE(b) << name;
    if (!b) return false;
    click_at(b->origin.x.value + b->size.width.value / 2, b->origin.y.value + b->size.height.value / 2, button);
    return true;
  }
  void key(const char* keystroke) {
    auto k = loom::keyboard::Keystroke::parse(keystroke).value();
    launch->window().simulate_input(loom::window::KeyDownEvent {k, false, false});
    launch->window().simulate_input(loom::window::KeyUpEvent {k});
    draw();
  }
  void type(const std::string& text) {
    auto& w = launch->window();
    // Goes byte by byte, so the text must be ASCII; a longer UTF-8 character would be cut into
    // pieces.
    for (char c : text) {
      w.simulate_input(loom::window::KeyDownEvent {{c == ' ' ? std::string("space") : std::string(1, c), std::string(1, c), {}}, false, false});
      // The handler is taken out of the window to be called and has to be put back, because the
      // next character asks for it again with no frame drawn in between.
      auto handler = w.take_input_handler();
      ASSERT_TRUE(handler) << "no input handler registered";
      handler->replace_text_in_range(std::nullopt, std::string(1, c));
      w.set_input_handler(std::move(handler));
    }
    draw();
  }
  std::size_t overlays() {
    return with_app([&](App& app) {
      std::size_t n = 0;
      (void)app.update_window(launch->started.chat_window, [&](Window& w, App& a) {
        n = loom::components::window_root::root_entity(w).read(a).overlays.size();
      });
      return n;
    });
  }
  // Lets popovers enter or leave.
  void animate(int frames = 14) {
    // The default of 14 steps of 16 ms moves the platform clock by 224 ms, with a draw after each
    // step.
    for (int i = 0; i < frames; ++i) {
      launch->cx.platform().advance_clock(std::chrono::milliseconds(16));
      draw();
    }
  }
};

// One stored conversation: its id.
inline std::int64_t add_conversation(Pool& pool, const std::string& name, int minutes, bool pinned = false,
                                     std::optional<std::string> provider_id = std::nullopt, bool temporary = false) {
  // `minutes` counts from the Unix epoch, so 10 is stored as 00:10:00 on 1 January 1970, and a
  // larger number means more recently updated. A flag that is false is stored as NULL, not as 0.
  auto r = rows(pool, Statement(Sql("INSERT INTO conversations (name, provider_id, is_pinned, is_temporary, updated_at, created_at) "
                                    "VALUES (?, ?, ?, ?, datetime(? * 60, 'unixepoch'), datetime(0, 'unixepoch')) RETURNING id"),
                                {Value(name), Value(provider_id), pinned ? Value(true) : Value(), temporary ? Value(true) : Value(),
                                 Value(minutes)}));
  return r.at(0).try_get_i64("id").value().value();
}

inline std::int64_t add_thread(Pool& pool, std::int64_t conversation_id) {
  auto r = rows(pool, Statement(Sql("INSERT INTO threads (conversation_id) VALUES (?) RETURNING id"), {Value(conversation_id)}));
  return r.at(0).try_get_i64("id").value().value();
}

}  // namespace test_fixtures
