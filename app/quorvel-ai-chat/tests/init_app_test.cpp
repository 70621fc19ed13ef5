/*
 * Runs the application's start on a headless platform and checks what it leaves behind: database,
 * settings, window, menus, key bindings, theme, logs and file modes. A typical test prepares a
 * Home, starts a Launch on it and reads the state through the launch's context. Part of the start
 * goes on after the launch returns, so tests wait with run_until, settle or run_until_parked
 * before they look. Settings, credentials and old files must be in place before the start, which
 * reads them. Later tests call main_routine, main_entry and move_old_folders directly, and cases
 * that kill the process or change its signal or permission state run in a child.
 */
#include "app/init_app.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>

#include "app/rt/main_routine.h"
#include "app/rt/move_old_folders.h"
#include "app_state_fixture.h"
#include "launch_fixture.h"
#include "db_fixture.h"
#include "loom-testing/test_platform.h"
#include "loom-testing/test_window.h"
#include "syntax/syntax_manager.h"
#include "loom/components/window/window_root.h"
#include "testing/db_child_process.h"
#include "testing/test_program.h"
#include "windows/xtoaster/xtoaster.h"
#include "xapp/actions.h"
#include "xkeychain/keychain.h"
#include "xkeychain/memory_store.h"
#include "xkeychain/secret_service.h"
#include "xlog/xlog.h"
#include "xmath/font/font_book.h"
#include "xmath/typst_manager.h"
#include "windows/ai_chat_window/actions.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "windows/ai_chat_window/ai_chat_window_state.h"
#include "headless/components/chevron_elements.h"
#include "headless/components/select/select_elements.h"
#include "loom/components/div.h"
#include "loom/components/svg.h"
#include "theme/theme.h"
#include "xupdate/update_manager.h"

namespace {

using namespace test_fixtures;
using quorvel_ai_chat::app::InitOptions;
using quorvel_ai_chat::app::Started;
using quorvel_ai_chat::app::app_config_state::AppConfigState;
using loom::geometry::Pixels;
using loom::platform::WindowBounds;
using loom::platform::WindowBoundsKind;

TEST(InitApp, AFreshStartMigratesWritesOnboardingAndOpensTheCentredWindow) {
  Home home;
  // The key is stored before the launch, under the service address with the application's suffix.
  // The provider has to find this entry during the start for the api_key check below to pass.
  ASSERT_TRUE(home.store->write_credentials("https://api.openai.com#quorvel-ai-chat", "Bearer",
                                            std::vector<std::uint8_t> {'s', 'k', '-', 'o', 'p', 'e', 'n', 'a', 'i', '-', '1', '2'}).ok());
  // The capture is made before the launch, so that the records written during the start itself are
  // in it.
  xlog::ScopedCapture capture;
  Launch launch(home);
  EXPECT_TRUE(std::filesystem::exists(home.data_dir / "db" / "main.sqlite"));
  // Every conversation is in there: the user's alone.
  EXPECT_EQ(mode_of(home.data_dir), 0700u);
  EXPECT_EQ(mode_of(home.data_dir / "db"), 0700u);
  EXPECT_EQ(mode_of(home.data_dir / "db" / "main.sqlite"), 0600u);
  auto& window = launch.window();
  // The window is centred: 510 + 900 / 2 = 960 and 252 + 576 / 2 = 540, the middle of a 1920 by
  // 1080 area.
  EXPECT_EQ(window.params().bounds.origin, (loom::geometry::Point<Pixels> {Pixels(510), Pixels(252)}));
  EXPECT_EQ(window.params().bounds.size, (loom::geometry::Size<Pixels> {Pixels(900), Pixels(576)}));
  EXPECT_EQ(window.params().min_size, (loom::geometry::Size<Pixels> {Pixels(800), Pixels(200)}));
  EXPECT_EQ(window.params().titlebar->title, "Quorvel AI Chat");
  auto menus = launch.cx.platform().menus();
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_TRUE(capture.contains("quorvel_ai_chat::app::onboarding::xinit", "is_onboard_conversations_created=false"));
  EXPECT_TRUE(capture.contains("xmath::xinit", "xmath is initialized"));
  // Brought to the front.
  EXPECT_EQ(launch.cx.platform().activations(), std::vector<bool> {true});
  // The launch can return before the onboarding conversations are written and the key is read, so
  // both are waited for. Checking at once would make the test depend on timing.
  ASSERT_TRUE(run_until(launch.cx, [&] { return home.onboarded(); }));
  ASSERT_TRUE(run_until(launch.cx, [&] {
    return launch.cx.update([&](App& app) {
      return launch.started.app_state.read(app).open_ai_provider.read(app).api_key().has_value();
    });
  }));
  launch.cx.update([&](App& app) {
    const auto& state = launch.started.app_state.read(app);
    // The state must refer to the very window the start reported, since later tests reach the
    // window through that handle.
    EXPECT_EQ(state.ai_chat_window, launch.started.chat_window);
    EXPECT_EQ(*state.open_ai_provider.read(app).api_key(), "sk-openai-12");
    EXPECT_TRUE(app.has_global<quorvel_ai_chat::db::main_db::MainDB>());
    EXPECT_TRUE(app.has_global<xupdate::UpdateManager>());
    EXPECT_EQ(app.global<xupdate::UpdateManager>().check_interval, std::chrono::seconds(3600));
    // Step 11: the math typesetting's manager, its fonts parsed.
    ASSERT_TRUE(app.has_global<xmath::TypstManager>());
    EXPECT_EQ(app.global<xmath::TypstManager>().book->size(), 17u);
    // The seeded prompt library reached the application state.
  });
  // The prompts arrive in the state on their own schedule too, so the list is polled until it is
  // no longer empty.
  ASSERT_TRUE(run_until(launch.cx, [&] {
    return launch.cx.update([&](App& app) { return !launch.started.app_state.read(app).prompts.read(app).empty(); });
  }));
  // The key must not appear in a log message. The check comes after the provider holds the key, so
  // the records made while reading it are covered.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("sk-openai-12"), std::string::npos);
  // The release checks began as the window opened: a build without a
  // release service says so and asks nothing.
  EXPECT_TRUE(capture.contains("xupdate::update_manager", "update_check=None, no release service in this build"));
  EXPECT_EQ(home.conversations(), 6);

  // A maximize is saved with the restore bounds and the display.
  window.simulate_bounds({WindowBoundsKind::Maximized, {{Pixels(100), Pixels(50)}, {Pixels(1000), Pixels(700)}}});
  // The save follows the bounds change as queued work; the settings file is read back only after
  // that work has run.
  launch.cx.run_until_parked();
  // The file is loaded afresh instead of asking the running state, which shows that the placement
  // reached the disk.
  auto config = AppConfigState::load_from(home.config_path);
  ASSERT_TRUE(config.ai_chat_window_bounds);
  EXPECT_EQ(config.ai_chat_window_bounds->kind, WindowBoundsKind::Maximized);
  EXPECT_EQ(config.ai_chat_window_display_id, 7u);
  launch.cx.update([&](App& app) {
    // Asking for the Rust configuration must give one even though no code block has been shown.
    EXPECT_NE(app.global<syntax::SyntaxManager>().configuration(syntax::SyntaxKind::Rust), nullptr);
  });
}

// No highlight configuration is built at start, nor after the first
// frames: a kind is built when a code block first shows it.
TEST(InitApp, TheSettingsFileNamesTheReleaseServiceOverTheBuilds) {
  // One settings file with the service address the update manager must end up with and the log
  // message that must follow.
  struct Case {
    const char* settings;
    std::string service;
    const char* said;
  };
  // An empty address in the file still overrides the build's own, while a missing entry falls back
  // to it. The messages also show the order of the checks: a missing service is reported first,
  // and a missing key is named once there is a service, as in the first case.
  const Case cases[] = {
      {R"({"release_service_url":"https://releases.example.com"})", "https://releases.example.com",
       "update_check=None, no release key in this build"},
      {R"({"release_service_url":""})", "", "update_check=None, no release service in this build"},
      {R"({})", xupdate::UpdateSettings::for_this_build().release_service_url,
       "update_check=None, no release service in this build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Home home;
    // The settings are written before the launch because the update manager gets its settings
    // during the start.
    std::ofstream(home.config_path) << c.settings;
    xlog::ScopedCapture capture;
    Launch launch(home);
    launch.cx.update([&](App& app) {
      // The settings are compared right after the launch, with no waiting: they must be in place
      // by the time the start returns. The log message below may come later and is waited for.
      const auto& settings = app.global<xupdate::UpdateManager>().settings;
      EXPECT_EQ(settings.release_service_url, c.service);
      EXPECT_EQ(settings.update_dir, home.data_dir / "update");
    });
    // This build has no release key: it checks nothing either way.
    ASSERT_TRUE(run_until(launch.cx, [&] { return capture.contains("xupdate::update_manager", c.said); }));
  }
}

TEST(InitApp, NoHighlightConfigurationIsBuiltUntilACodeBlockAsks) {
  Home home;
  xlog::ScopedCapture capture;
  Launch launch(home);
  auto& window = launch.window();
  // A build is recognised by its log record, which names the syntax. Asking the manager for the
  // configuration instead could itself cause the build this test wants to rule out.
  auto built = [&](syntax::SyntaxKind kind) {
    return capture.contains("syntax::syntax_manager", "syntax_name=" + std::string(syntax::variant_name(kind)));
  };
  // The start's work is finished first, then three frames are drawn, so that a build begun by
  // either would have left its record.
  launch.settle();
  for (int frame = 0; frame < 3; ++frame) {
    window.simulate_frame();
    launch.cx.run_until_parked();
  }
  // Without a drawn scene the checks below would pass without having tested anything.
  EXPECT_GE(window.scene_draws(), 1u);
  // Proto and Diff have no grammar, so a build of theirs would log its failure.
  EXPECT_FALSE(built(syntax::SyntaxKind::Proto));
  EXPECT_FALSE(built(syntax::SyntaxKind::Diff));
}

TEST(InitApp, ASecondStartReopensAtTheSavedPlacementWithoutASecondOnboardingSet) {
  Home home;
  {
    // The first run has its own scope, so it is gone before the second starts on the same folders.
    // Its onboarding must be complete by then, or the second start would not find the mark it
    // looks for.
    Launch first(home);
    ASSERT_TRUE(run_until(first.cx, [&] { return home.onboarded(); }));
    first.window().simulate_bounds({WindowBoundsKind::Maximized, {{Pixels(100), Pixels(50)}, {Pixels(1000), Pixels(700)}}});
    first.cx.run_until_parked();
  }
  // The capture begins after the first run, so the onboarding message found below can come only
  // from the second.
  xlog::ScopedCapture capture;
  Launch second(home);
  second.cx.run_until_parked();
  // The origin and size are the restore bounds saved by the first run, while the kind says that
  // the window opens maximized. Both are kept, so the window can go back to its earlier size.
  EXPECT_EQ(second.window().params().bounds.origin, (loom::geometry::Point<Pixels> {Pixels(100), Pixels(50)}));
  EXPECT_EQ(second.window().params().bounds.size, (loom::geometry::Size<Pixels> {Pixels(1000), Pixels(700)}));
  EXPECT_EQ(second.window().bounds().kind, WindowBoundsKind::Maximized);
  ASSERT_TRUE(run_until(second.cx, [&] { return capture.contains("quorvel_ai_chat::app::onboarding::xinit", "onboarding=already_marked"); }));
  // Still the six conversations of the first start; a second set would make twelve.
  EXPECT_EQ(home.conversations(), 6);
}

TEST(InitApp, OpeningTheWindowRemovesTheTemporaryConversationsOfTheLastRun) {
  Home home;
  { Launch first(home); }
  {
    // The row is added between the two runs, through a pool of the test's own, as if the last run
    // had left a temporary conversation behind. The pool ends with this scope, before the second
    // start.
    auto pool = quorvel_ai_chat::db::xinit(home.data_dir).pool;
    exec(pool, Statement(Sql("INSERT INTO conversations (name, is_temporary) VALUES ('scratch', 1)")));
  }
  Launch second(home);
  // Counts in the database itself through a new pool on each call, so the answer does not depend
  // on what the window has loaded.
  auto temporary = [&] {
    auto pool = quorvel_ai_chat::db::xinit(home.data_dir).pool;
    return count(pool, Statement(Sql("SELECT count(*) FROM conversations WHERE is_temporary = 1")));
  };
  // The removal may still be running when the launch returns, so the count is polled until it
  // reaches zero.
  EXPECT_TRUE(run_until(second.cx, [&] { return temporary() == 0; }));
  // The clean-up must take the temporary row alone and leave the six onboarding conversations.
  EXPECT_EQ(home.conversations(), 6);
}

// The toasts of the started chat window, oldest first.
std::vector<std::string> window_toasts(Launch& launch) {
  // Goes from the window's root to its content, from there to the chat window's state and then to
  // the toaster. The result of update_window is dropped, so if the callback does not run, the list
  // is simply empty.
  return launch.cx.update([&](App& app) {
    std::vector<std::string> texts;
    (void)app.update_window(launch.started.chat_window, [&](loom::window::Window& w, App& a) {
      auto root = loom::components::window_root::root_entity(w);
      // The root holds its content as an untyped entity, so it is turned back into the chat
      // window's type before its state can be read.
      auto view = loom::entity::Entity<quorvel_ai_chat::windows::ai_chat_window::AIChatWindow>::from_any(
          root.read(a).content.entity());
      texts = quorvel_ai_chat::windows::xtoaster::toast_texts(a, view.read(a).state_entity.read(a).toaster_entity);
    });
    return texts;
  });
}

// Counts the records that are at error level and also contain the keyring failure text. Other
// errors of the start do not disturb the count.
std::size_t keyring_error_records(const xlog::ScopedCapture& capture) {
  std::size_t n = 0;
  for (const auto& record : capture.records()) {
    if (record.level == xlog::scale_level(xlog::Level::Error) &&
        record.message.find(quorvel_ai_chat::windows::ai_chat_window::kKeyringFailure) != std::string::npos)
      ++n;
  }
  return n;
}

// Run in a child without a session bus ("disabled:"): the Secret Service
// store fails every provider's read, and the window says so once.
TEST(InitAppChild, DISABLED_AFailingKeyringIsToldOnce) {
  // The DISABLED_ prefix keeps this test out of a normal run. If it is started by hand without the
  // variable it stops here, before it could reach a real session bus.
  ASSERT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
  Home home;
  // Takes the place of the store that Home supplies, and must be set before the launch, which uses
  // the store for its reads.
  home.credential_store = std::make_shared<xkeychain::SecretServiceStore>(std::chrono::seconds(20));
  xlog::ScopedCapture capture;
  Launch launch(home);
  launch.settle();
  ASSERT_TRUE(run_until(launch.cx, [&] { return !window_toasts(launch).empty(); }));
  // The wait above ends at the first toast. Running the queued work once more gives a second one
  // the chance to appear, without which "once" would not be tested.
  launch.cx.run_until_parked();
  const std::string told = std::string(quorvel_ai_chat::windows::ai_chat_window::kKeyringFailure) +
                           "Failed to read credentials from the Secret Service: no D-Bus session bus is running";
  EXPECT_EQ(window_toasts(launch), std::vector<std::string> {told});
  // One record, although several providers read their keys from the same failing store.
  EXPECT_EQ(keyring_error_records(capture), 1u);
}

TEST(InitApp, AFailingKeyringIsToldOnceInAChild) {
  // The bus address belongs to the process environment, so it is set for a child and leaves the
  // other tests alone. The name given here must match the disabled test above, prefix included.
  auto child = testing_support::run_child_test("InitAppChild.DISABLED_AFailingKeyringIsToldOnce",
                                               {"DBUS_SESSION_BUS_ADDRESS=disabled:"});
  // A child killed by a signal has not exited normally and fails here too; its output is shown to
  // explain why.
  EXPECT_TRUE(child.exited && child.exit_code == 0) << child.output;
}

// Reads cut off by the quit are no keyring failure: nothing is told.
TEST(InitApp, ReadsCutOffByTheQuitTellNothing) {
  Home home;
  // A key is stored so that there is something to read: if a read were not cut off, the provider
  // would end up with "sk-1" and the last check would fail.
  ASSERT_TRUE(home.store->write_credentials("https://api.openai.com#quorvel-ai-chat", "Bearer",
                                            std::vector<std::uint8_t> {'s', 'k', '-', '1'}).ok());
  xlog::ScopedCapture capture;
  Launch launch(home);
  // The reads are cut off straight after the launch, before settle lets the remaining work finish.
  // In the other order they could complete first and there would be nothing left to cut off.
  launch.cx.update([](App& app) { app.global<xkeychain::Keychain>().cut_off_pending(); });
  launch.settle();
  launch.cx.run_until_parked();
  EXPECT_EQ(window_toasts(launch), std::vector<std::string> {});
  EXPECT_EQ(keyring_error_records(capture), 0u);
  launch.cx.update([&](App& app) {
    for (const auto& provider : launch.started.app_state.read(app).providers.read(app)) {
      // A provider without a key passes, and so does one with another key; the stored one must not
      // have arrived.
      const auto& key = provider.read(app).api_key();
      EXPECT_FALSE(key && key->view() == "sk-1") << provider.read(app).api_url().view();
    }
  });
}

TEST(InitApp, ClosingTheChatWindowForgetsIt) {
  Home home;
  Launch launch(home);
  // NOTE: the start-up's runtime work ends first: closing the last window
  // quits, and the quit closes the database under a read still running.
  launch.settle();
  launch.window().simulate_close();
  launch.cx.run_until_parked();
  // The state must drop its handle when the window closes, otherwise later code would go on
  // addressing a window that no longer exists.
  launch.cx.update([&](App& app) { EXPECT_FALSE(launch.started.app_state.read(app).ai_chat_window); });
}

TEST(InitApp, TheWindowFollowsTheSystemAppearanceAndSavesTheSidebarWidth) {
  Home home;
  Launch launch(home);
  // The platform reports the change and the queued work is run before the state is read, since the
  // observers that update the theme may run later.
  launch.window().simulate_appearance(loom::platform::WindowAppearance::Dark);
  launch.cx.run_until_parked();
  launch.cx.update([&](App& app) {
    const auto& state = launch.started.app_state.read(app);
    // Both values turn dark: system_theme_mode is what the platform reported and theme_mode is the
    // one in effect. The syntax theme has to follow in the state as well as in the global manager.
    EXPECT_EQ(state.theme_mode_state.read(app).system_theme_mode, xstd::ThemeMode::Dark);
    EXPECT_EQ(state.theme_mode_state.read(app).theme_mode, xstd::ThemeMode::Dark);
    EXPECT_TRUE(state.syntax_theme_state.read(app).is_dark);
    EXPECT_EQ(app.global<syntax::SyntaxManager>().theme.name, "macOS Classic Dark");
    // The cell holds the width in memory and starts at 300. Saving 250 must update the cell as
    // well as the settings file read below.
    auto cell = std::make_shared<float>(300.0f);
    quorvel_ai_chat::windows::ai_chat_window::save_sidebar_width(250.0f, cell, state.app_config_state, app);
    EXPECT_EQ(*cell, 250.0f);
  });
  // The raw text is searched instead of loading the settings, so the entry names and the number
  // format, 250.0 and not 250, are fixed as well.
  auto text = read_text(home.config_path);
  EXPECT_EQ(mode_of(home.config_path), 0600u);
  EXPECT_NE(text.find(R"("ai_chat_sidebar_width":250.0)"), std::string::npos);
  EXPECT_NE(text.find(R"("syntax_dark_theme_name":"macOS Classic Dark")"), std::string::npos);
}

TEST(InitApp, BindsTheGlobalKeysAndSetsThreeMenus) {
  Home home;
  Launch launch(home);
  auto menus = launch.cx.platform().menus();
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[0].name, "Quorvel AI Chat");
  EXPECT_EQ(menus[1].name, "File");
  EXPECT_EQ(menus[2].name, "Window");
  EXPECT_TRUE(menus[2].items.empty());
  // The items are looked up by position: About is at 0 and the Services menu at 2. Adding an item
  // before them moves these indexes.
  ASSERT_EQ(menus[0].items.size(), 5u);
  auto* about = std::get_if<loom::menu::PlatformMenuItem::Action>(&menus[0].items[0].kind);
  ASSERT_TRUE(about);
  // The three escaped bytes are the UTF-8 form of the ellipsis character, a single character and
  // not three dots.
  EXPECT_EQ(about->name, "About Quorvel AI Chat\xE2\x80\xA6");
  EXPECT_EQ(about->action->name(), "action::About");
  auto* services = std::get_if<loom::menu::PlatformMenuItem::SystemMenu>(&menus[0].items[2].kind);
  ASSERT_TRUE(services);
  EXPECT_EQ(services->name, "Services");
  launch.cx.update([&](App& app) {
    using namespace quorvel_ai_chat::windows::ai_chat_window;
    EXPECT_EQ(app.keymap()->bindings_for_action(loom::type_id<NewConversation>()).size(), 1u);
    // The keys every Linux program uses, each one keystroke with Control.
    const auto one_key = [&](loom::TypeId type) {
      // Gives "none" unless the action has exactly one binding of exactly one keystroke, so a
      // second binding or a key sequence fails the comparison. A binding limited to a context gets
      // the prefix "context ", so a plain "ctrl-n" also proves that the key works everywhere.
      const auto found = app.keymap()->bindings_for_action(type);
      if (found.size() != 1 || found[0]->keystrokes().size() != 1) return std::string("none");
      const auto& keystroke = found[0]->keystrokes()[0].keystroke;
      return (found[0]->predicate() ? "context " : "") + keystroke.unparse();
    };
    EXPECT_EQ(one_key(loom::type_id<NewConversation>()), "ctrl-n");
    EXPECT_EQ(one_key(loom::type_id<xapp::Quit>()), "ctrl-q");
    EXPECT_EQ(one_key(loom::type_id<xapp::CloseWindow>()), "ctrl-w");
    // The two Send actions are different types with a binding each, one for an open conversation's
    // input and one for the new conversation's.
    EXPECT_EQ(app.keymap()->bindings_for_action(loom::type_id<conversation_input::Send>()).size(), 1u);
    EXPECT_EQ(app.keymap()->bindings_for_action(loom::type_id<new_conversation_input::Send>()).size(), 1u);
    // The three are known to the application's action registry by name.
    for (const char* name : { "ai_chat_window::NewConversation", "conversation_input::Send", "new_conversation_input::Send" })
      EXPECT_TRUE(app.action_registry().find(name)) << name;
  });
}

TEST(InitApp, BuildsTheThemeFromTheSettingsKitAndSchemes) {
  Home home;
  {
    // The settings are saved before the launch, since the theme is built from them during the
    // start.
    auto config = AppConfigState::load_from(home.config_path);
    config.theme_variant = quorvel_ai_chat::app::app_config_state::ThemeVariant::ShadowUI;
    config.shadow_ui_light_polychromy_name = xstd::SharedString("Solarized Light");
    // This name matches no scheme. The start must not fail on it; the dark side falls back to
    // "macOS Classic Dark", as checked below, while the valid light name is kept.
    config.shadow_ui_dark_polychromy_name = xstd::SharedString("no such scheme");
    ASSERT_TRUE(config.save().ok());
  }
  Launch launch(home);
  launch.cx.update([&](App& app) {
    const auto& theme = app.global<theme::Theme>();
    EXPECT_TRUE(theme.is_shadow_ui());
    EXPECT_EQ(theme.light_polychromy.name.view(), "Solarized Light");
    EXPECT_EQ(theme.dark_polychromy.name.view(), "macOS Classic Dark");
    // The components' defaults are bound beside the application's own.
    EXPECT_GE(app.keymap()->bindings().size(), 57u + 3u);
    // Shadow UI shows the lucide icons in its selects.
    const auto& select = app.global<headless::components::select::SelectElements>();
    // Both hold functions that may be unset, so they are checked before one is called; calling an
    // empty one would end the test program instead of failing this test.
    ASSERT_TRUE(select.trigger_icon && select.selected_item_mark);
    auto chevron = (*select.trigger_icon)();
    // The icon comes back as a general element; the downcast gives null if the kit supplied
    // something other than an Svg.
    auto* svg = chevron.downcast<loom::components::Svg>();
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->path->view(), "lucide-icons/chevron-down.svg");
    const auto& chevrons = app.global<headless::components::ChevronElements>();
    auto right = chevrons.right();
    ASSERT_TRUE(right.downcast<loom::components::Svg>());
    EXPECT_EQ(right.downcast<loom::components::Svg>()->path->view(), "lucide-icons/chevron-right.svg");
    // The paths are found by index, so the order of icon_paths matters: 2 is the info icon and 5
    // the circled check.
    EXPECT_EQ(theme.icon_paths[2].view(), "lucide-icons/info.svg");
    EXPECT_EQ(theme.icon_paths[5].view(), "lucide-icons/circle-check.svg");
  });
  // Tooltips take the look of the kit the Theme names when they show.
  launch.cx.update([&](App& app) {
    (void)app.update_window(launch.started.chat_window, [](loom::window::Window& w, App& a) {
      // Builds a tooltip container around an empty div and returns the background of its base
      // style. The theme is read again on each call, so a later change of the global theme is
      // seen.
      auto background = [&] {
        const auto& theme = a.global<theme::Theme>();
        EXPECT_TRUE(theme.tooltip_container);
        if (!theme.tooltip_container) return std::optional<loom::style::Background>();
        return (*theme.tooltip_container)(loom::components::div(), w, a).interactivity.base_style->background;
      };
      auto solid = [](color::Hsla c) { return loom::style::Background::solid(c); };
      // Under Shadow UI the background is step 12 of the muted scale in the current scheme.
      EXPECT_EQ(background(), solid(a.global<theme::Theme>().polychromy().muted_scale.step(12)));
      // The variant is changed in place with no new start. The next call must give step 12 of the
      // gray scale, which shows that the container chooses its look when it is called and not when
      // the theme is built.
      a.update_global<theme::Theme>([](theme::Theme& t, App&) { t.variant = 0; });
      EXPECT_EQ(background(), solid(theme::gray_scale(a.global<theme::Theme>().scales).step(12)));
    });
  });
}

TEST(InitApp, ADatabaseThatCannotOpenEndsTheStartBeforeAnyWindow) {
  Home home;
  // A folder is made where the database file belongs. It exists but cannot be opened as a
  // database, so the start fails whatever rights the user has.
  std::filesystem::create_directories(home.data_dir / "db" / "main.sqlite");
  loom_testing::TestAppContext cx;
  // init_app is called directly so that the test can examine the error it returns.
  auto started = cx.update([&](App& app) { return quorvel_ai_chat::app::init_app(app, home.options()); });
  ASSERT_TRUE(started.is_error());
  const std::string text = started.error().display();
  EXPECT_NE(text.find("Quorvel AI Chat cannot open its database."), std::string::npos) << text;
  EXPECT_NE(text.find("Database file: " + (home.data_dir / "db" / "main.sqlite").string()), std::string::npos) << text;
  // The error has to come before a window is opened, so the user is not left with a window that
  // has no data behind it.
  EXPECT_EQ(cx.platform().opened_windows(), 0u);
  cx.release();
}

TEST(InitAppDeathTest, AWindowThatCannotOpenStopsTheProgram) {
  // In this style the child runs the test program again from the beginning instead of carrying on
  // from a fork, which is unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Home home;
  EXPECT_DEATH(
      {
        loom_testing::TestAppContext cx;
        cx.platform().fail_next_open("no display");
        cx.update([&](App& app) { (void)quorvel_ai_chat::app::init_app(app, home.options()); });
      },
      "no display");
}

TEST(MainRoutine, APlatformThatCannotBeBuiltShowsFailedToLaunch) {
  std::vector<std::pair<std::string, std::string>> boxes;
  // main_routine takes a function that makes the platform and one that shows the failure box. Here
  // the first fails and the second records its arguments, so no real message box is needed.
  int status = quorvel_ai_chat::app::rt::main_routine(
      []() -> xstd::Result<std::shared_ptr<loom::platform::Platform>> {
        return xstd::error("inner").with_context("Creating GPU devices");
      },
      [&](std::string_view caption, std::string_view message) { boxes.emplace_back(caption, message); });
  EXPECT_NE(status, 0);
  // The box shows the outer context, "Creating GPU devices", and not the inner error it wraps.
  EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>> {{"Failed to launch", "Creating GPU devices"}}));
}

// A database the start cannot use, or a settings folder it cannot write:
// the launch failure box says what, where and what the user can do, the
// routine ends with a non-zero status after its quit, and the database
// file is as it was.
TEST(MainRoutine, AStartThatCannotUseItsFilesShowsWhyWhereAndWhatToDoAndEnds) {
  // One way to make the start fail, with the pieces of text the message must contain. They are
  // searched for separately, so the wording between them may change.
  struct Case {
    const char* what;
    bool blocked_settings;
    std::vector<std::string> told;
  };
  // The bytes lack the header that every SQLite file begins with, so SQLite refuses the file with
  // code 26 and does not take it for a new, empty database.
  const std::string garbage(4096, '\x01');
  const Case cases[] = {
      {"a damaged database", false,
       {"Quorvel AI Chat cannot open its database.", "file is not a database (sqlite code 26)", "Database file: ",
        "Move it aside"}},
      {"a settings folder that is a file", true,
       {"Quorvel AI Chat cannot keep its settings.", "cannot be written: Not a directory", "Settings folder: ",
        "A file stands where the folder should be"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home home;
    const auto db = home.data_dir / "db" / "main.sqlite";
    // The damaged database is written in both cases. In the second the box speaks of the settings,
    // so that check has to come before the database is opened, and the file must still be
    // untouched.
    testing_support::write_file(db, garbage);
    auto options = home.options();
    if (c.blocked_settings) {
      // A plain file takes the place of the settings folder. A path below it cannot be created,
      // whoever runs the test, which gives "Not a directory" rather than a permission error.
      testing_support::write_file(home.dir / "blocked", "");
      options.config_path = home.dir / "blocked" / "app_config.json";
    }
    std::vector<std::pair<std::string, std::string>> boxes;
    xlog::ScopedCapture capture;
    int status = quorvel_ai_chat::app::rt::main_routine(
        []() -> xstd::Result<std::shared_ptr<loom::platform::Platform>> {
          return std::static_pointer_cast<loom::platform::Platform>(std::make_shared<loom_testing::TestPlatform>());
        },
        [&](std::string_view caption, std::string_view message) { boxes.emplace_back(caption, message); },
        std::move(options));
    EXPECT_EQ(status, quorvel_ai_chat::app::rt::kLaunchFailureStatus);
    // One box and no more, even in the case where the settings folder and the database are both
    // unusable.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Failed to launch");
    for (const auto& text : c.told) EXPECT_NE(boxes[0].second.find(text), std::string::npos) << text << "\n" << boxes[0].second;
    // The message must name the place that is at fault: the blocked folder in one case, the
    // database file in the other.
    const auto named = c.blocked_settings ? (home.dir / "blocked").string() : db.string();
    EXPECT_NE(boxes[0].second.find(named), std::string::npos) << boxes[0].second;
    // The file is compared byte for byte: a failed start must not repair, empty or replace what
    // the user may still want to recover.
    EXPECT_EQ(testing_support::read_file(db), garbage);
    // The drain message is required for the damaged database; when the settings are blocked, the
    // test passes with or without it.
    EXPECT_TRUE(capture.contains("xruntime", "async runtime is drained, cut_off=") || c.blocked_settings);
  }
}

// The headless platform, quitting once the start-up's onboarding writing
// has ended (as a user closing the window would).
class QuittingPlatform final : public loom_testing::TestPlatform {
 public:
  // The Home is kept by reference and has to outlive the platform. It does in the test below,
  // where it is declared before main_routine is called.
  explicit QuittingPlatform(const Home& home) : m_home(home) {}
  void run(xstd::UniqueFunction<void()> on_launch) override {
    // The real launch function is wrapped so that it runs first and the waiting follows in the
    // same callback. The lambda is mutable because calling the moved-in function needs it
    // non-const.
    TestPlatform::run([this, on_launch = std::move(on_launch)]() mutable {
      on_launch();
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // The queued work has to be run by hand here, because the callback holds the platform's
      // thread. The short sleep gives the runtime's threads time to go on. After 20 seconds the
      // loop gives up, so a failed start ends the test instead of hanging it.
      while (!m_home.onboarded() && std::chrono::steady_clock::now() < deadline) {
        run_until_parked();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // NOTE: the other readers of the opening are small database reads;
      // they are given time to end before the platform goes.
      for (int i = 0; i < 100; ++i) {
        // A hundred rounds of 2 ms come to at least 200 ms.
        run_until_parked();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      quit();
    });
  }

 private:
  const Home& m_home;
};

TEST(MainRoutine, RunsInitOnTheHeadlessPlatformAndEnds) {
  Home home;
  ::setenv("XDG_DATA_HOME", (home.dir / "share").c_str(), 1);
  // The oldest folder holds a marker file, and the variable set above makes the share folder the
  // place where the start looks for it. Finding the marker in the data folder afterwards proves
  // that the folder was moved.
  std::filesystem::create_directories(home.dir / "share" / "Quorvel-AI-Chat");
  write_text(home.dir / "share" / "Quorvel-AI-Chat" / "kept", "k");
  // This runs the whole path from the platform's making to its quit. The failure box must not
  // appear, so its callback fails the test if it is called.
  int status = quorvel_ai_chat::app::rt::main_routine(
      [&]() -> xstd::Result<std::shared_ptr<loom::platform::Platform>> {
        return std::static_pointer_cast<loom::platform::Platform>(std::make_shared<QuittingPlatform>(home));
      },
      [](std::string_view, std::string_view) { ADD_FAILURE() << "no failure box expected"; }, home.options());
  EXPECT_EQ(status, 0);
  // The oldest folder became the data folder, by way of the older name,
  // before the database opened in it.
  EXPECT_EQ(read_text(home.data_dir / "kept"), "k");
  // The marker and the new database lie in the same folder. Had the database been opened first,
  // the data folder would already have existed when the move was tried.
  EXPECT_TRUE(std::filesystem::exists(home.data_dir / "db" / "main.sqlite"));
  EXPECT_EQ(home.conversations(), 6);
}

// The headless platform, quitting as soon as the window is open: the
// start-up's reads, clean-up, onboarding writing and model requests are
// still on the runtime.
class QuitAtOncePlatform final : public loom_testing::TestPlatform {
 public:
  void run(xstd::UniqueFunction<void()> on_launch) override {
    // Nothing is run between the launch and the quit, so whatever the start has queued is still
    // waiting when the shutdown begins.
    TestPlatform::run([this, on_launch = std::move(on_launch)]() mutable {
      on_launch();
      quit();
    });
  }
};

TEST(MainRoutine, AQuitRightAfterTheStartDrainsTheRuntimeBeforeTheApplicationGoes) {
  Home home;
  xlog::ScopedCapture capture;
  // The start-up's work is cut off or ends; the tasks it leaves queued on
  // the platform go with it, and the application's handle check passes.
  int status = quorvel_ai_chat::app::rt::main_routine(
      []() -> xstd::Result<std::shared_ptr<loom::platform::Platform>> {
        return std::static_pointer_cast<loom::platform::Platform>(std::make_shared<QuitAtOncePlatform>());
      },
      [](std::string_view, std::string_view) { ADD_FAILURE() << "no failure box expected"; }, home.options());
  EXPECT_EQ(status, 0);
  // The number after "cut_off=" is left out of the comparison, since how much work is still
  // running at the quit depends on timing.
  EXPECT_TRUE(capture.contains("xruntime", "async runtime is drained, cut_off="));
  // The database is whole: the next start opens it.
  EXPECT_GE(home.conversations(), 0);
}

// The entry leaves an alternate signal stack of at least the reserve in
// place, used by the handlers of the fatal signals. Signal state is the
// process's, so the entry runs in a child.
TEST(MainEntryDeathTest, KeepsAnAlternateSignalStackOfAtLeastTheReserve) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::TempDir home;
        ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        int status = quorvel_ai_chat::app::rt::main_entry(
            []() -> xstd::Result<std::shared_ptr<loom::platform::Platform>> { return xstd::error("no platform here"); },
            [](std::string_view, std::string_view) {});
        stack_t stack {};
        struct sigaction segv {};
        ::sigaltstack(nullptr, &stack);
        ::sigaction(SIGSEGV, nullptr, &segv);
        std::fprintf(stderr, "status=%d size=%zu disabled=%d onstack=%d\n", status, static_cast<std::size_t>(stack.ss_size),
                     (stack.ss_flags & SS_DISABLE) != 0, (segv.sa_flags & SA_ONSTACK) != 0);
        const bool kept = status == quorvel_ai_chat::app::rt::kLaunchFailureStatus && !(stack.ss_flags & SS_DISABLE) &&
                          stack.ss_size >= quorvel_ai_chat::app::rt::kStackReserve && (segv.sa_flags & SA_ONSTACK) != 0;
        std::filesystem::remove_all(home.path());
        std::_Exit(kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Checked when the test is compiled, so a smaller reserve stops the build before anything runs.
  static_assert(quorvel_ai_chat::app::rt::kStackReserve >= 20480);
}

// Drops the capabilities that let root write where the permission bits say
// no, so that a read-only folder refuses root too.
void obey_permission_bits() {
  // A process id of 0 means the calling thread. Version 3 of this interface needs two data
  // elements because it splits the capabilities into two 32-bit halves; a single element would be
  // overrun.
  __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
  __user_cap_data_struct data[2] {};
  // If the capabilities cannot be read, nothing is changed.
  if (::syscall(SYS_capget, &header, data) != 0) return;
  // The three capabilities have numbers below 32, so they all lie in the first element. They are
  // removed from the effective set, the one the kernel consults for file access.
  for (int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER }) data[0].effective &= ~(1u << cap);
  (void)::syscall(SYS_capset, &header, data);
}

// A refused rename: one ERROR line whose message begins "error=", the old
// folder left as it was, and no new folder (the start goes on with an empty
// data folder made later).
TEST(MoveOldFoldersDeathTest, ARefusedRenameLogsOneErrorAndLeavesTheOldFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing_support::TempDir base;
  testing_support::TempDir config;
  // Renaming an entry needs write permission on the folder that contains it, so the base is made
  // read-only, not the old folder. This happens in the child because the dropped capabilities
  // would otherwise affect the tests that follow. The records are printed to stderr to show what
  // was logged if the child's result is wrong.
  EXPECT_EXIT(
      {
        std::filesystem::create_directories(base / "Quorvel-AI-Chat" / "db");
        write_text(base / "Quorvel-AI-Chat" / "db" / "main.sqlite", "x");
        ::chmod(base.path().c_str(), 0555);
        obey_permission_bits();
        xlog::ScopedCapture capture;
        quorvel_ai_chat::app::rt::move_old_folders(base.path(), config.path());
        auto records = capture.records();
        for (const auto& r : records) std::fprintf(stderr, "%d %s\n", r.level, r.message.c_str());
        const bool refused = records.size() == 1 && records[0].level == xlog::scale_level(xlog::Level::Error) &&
                             records[0].message.starts_with("error=") &&
                             read_text(base / "Quorvel-AI-Chat" / "db" / "main.sqlite") == "x" &&
                             !std::filesystem::exists(base / "Quorvel AI Chat") &&
                             !std::filesystem::exists(base / "quorvel-ai-chat");
        // The child's own folders: their destructors do not run.
        ::chmod(base.path().c_str(), 0755);
        std::filesystem::remove_all(base.path());
        std::filesystem::remove_all(config.path());
        std::_Exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ::chmod(base.path().c_str(), 0755);
}

// A file as an earlier version left it, and then the whole home readable by
// everyone, as those versions made their folders.
void write_old(const std::filesystem::path& path, std::string_view text) {
  // The parent folders are made first, so a test can name a nested file without preparing its
  // folders.
  std::filesystem::create_directories(path.parent_path());
  write_text(path, text);
}
void make_public(const std::filesystem::path& home) {
  // Visits everything below home but not home itself. Folders get 0755 and files 0644, as folders
  // also need the execute bit to be entered.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
    std::filesystem::permissions(entry.path(), std::filesystem::perms(entry.is_directory() ? 0755 : 0644));
}

TEST(MoveOldFolders, TheLastVersionsSettingsAndDataMoveToTheXdgFoldersAndBecomePrivate) {
  using quorvel_ai_chat::app::rt::move_old_folders;
  testing_support::TempDir home;
  // Both old folders lie in base. "quorvel-ai-chat" held the settings and is now to hold the data,
  // while "Quorvel AI Chat" held the data. So the settings have to leave the first folder, and the
  // data moves into a folder that exists already and cannot simply be renamed over it.
  const auto base = home / "base";
  const auto config = home / "config" / "quorvel-ai-chat";
  write_old(base / "quorvel-ai-chat" / "app_config.json", R"({"ai_chat_sidebar_width":250.0})");
  write_old(base / "quorvel-ai-chat" / "app_config.json.bad", "{");
  write_old(base / "Quorvel AI Chat" / "db" / "main.sqlite", "db");
  write_old(base / "Quorvel AI Chat" / "files" / "a.png", "png");
  // The modes are loosened after the last file is written, so the private modes checked below must
  // come from the move.
  make_public(home.path());
  xlog::ScopedCapture capture;
  move_old_folders(base, config);
  // A move that succeeds logs nothing, so an empty capture also means that no step failed.
  EXPECT_TRUE(capture.records().empty());

  EXPECT_EQ(read_text(config / "app_config.json"), R"({"ai_chat_sidebar_width":250.0})");
  EXPECT_EQ(read_text(config / "app_config.json.bad"), "{");
  EXPECT_EQ(read_text(base / "quorvel-ai-chat" / "db" / "main.sqlite"), "db");
  EXPECT_EQ(read_text(base / "quorvel-ai-chat" / "files" / "a.png"), "png");
  // The old settings file is gone and not merely copied; otherwise two versions would exist side
  // by side.
  EXPECT_FALSE(std::filesystem::exists(base / "quorvel-ai-chat" / "app_config.json"));
  // The old data folder is removed once its entries have been moved out of it.
  EXPECT_FALSE(std::filesystem::exists(base / "Quorvel AI Chat"));
  // The modes are checked on each level, because a rename keeps the mode an entry had and a
  // private parent does not change what lies inside it.
  for (const auto& folder : { config, base / "quorvel-ai-chat", base / "quorvel-ai-chat" / "db", base / "quorvel-ai-chat" / "files" })
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
  for (const auto& file : { config / "app_config.json", config / "app_config.json.bad", base / "quorvel-ai-chat" / "db" / "main.sqlite",
                            base / "quorvel-ai-chat" / "files" / "a.png" })
    EXPECT_EQ(mode_of(file), 0600u) << file;

  // A second start finds nothing more to move.
  move_old_folders(base, config);
  EXPECT_TRUE(capture.records().empty());
  // The repeated call must leave the moved data where it is, since the same folders are looked at
  // on every start.
  EXPECT_EQ(read_text(base / "quorvel-ai-chat" / "db" / "main.sqlite"), "db");
}

TEST(MoveOldFolders, WhatTheNewPlacesHoldAlreadyIsKeptAndTheOldOneLeft) {
  using quorvel_ai_chat::app::rt::move_old_folders;
  testing_support::TempDir home;
  const auto base = home / "base";
  const auto config = home / "config" / "quorvel-ai-chat";
  // The texts only tell the copies apart: old and new versions of the settings and the database
  // exist at the same time, and the checks below show which one is where.
  write_old(base / "quorvel-ai-chat" / "app_config.json", "old settings");
  write_old(config / "app_config.json", "new settings");
  write_old(base / "quorvel-ai-chat" / "db" / "main.sqlite", "new db");
  write_old(base / "Quorvel AI Chat" / "db" / "main.sqlite", "old db");
  write_old(base / "Quorvel AI Chat" / "files" / "a.png", "png");
  make_public(home.path());
  move_old_folders(base, config);
  // When both places hold a file neither is overwritten or deleted, so the user can still get at
  // the older one.
  EXPECT_EQ(read_text(config / "app_config.json"), "new settings");
  EXPECT_EQ(read_text(base / "quorvel-ai-chat" / "app_config.json"), "old settings");
  EXPECT_EQ(read_text(base / "quorvel-ai-chat" / "db" / "main.sqlite"), "new db");
  // The clash is settled entry by entry: "db" exists on both sides and stays in the old folder,
  // while "files" does not and is moved. The old folder therefore remains, as it is not empty.
  EXPECT_EQ(read_text(base / "Quorvel AI Chat" / "db" / "main.sqlite"), "old db");
  // What the data folder did not hold moves into it.
  EXPECT_EQ(read_text(base / "quorvel-ai-chat" / "files" / "a.png"), "png");
  EXPECT_FALSE(std::filesystem::exists(base / "Quorvel AI Chat" / "files"));
  // The moved file is made private even though another entry had to be left behind.
  EXPECT_EQ(mode_of(base / "quorvel-ai-chat" / "files" / "a.png"), 0600u);
}

TEST(MoveOldFolders, TheOldestFolderMovesOnlyWhenItAloneExists) {
  using quorvel_ai_chat::app::rt::move_old_folders;
  {
    // By way of the older name to the data folder.
    testing_support::TempDir base;
    testing_support::TempDir config;
    std::filesystem::create_directories(base / "Quorvel-AI-Chat" / "db");
    write_text(base / "Quorvel-AI-Chat" / "db" / "main.sqlite", "x");
    move_old_folders(base.path(), config.path());
    // Neither earlier name is left over, so the intermediate step does not show in the result.
    EXPECT_FALSE(std::filesystem::exists(base / "Quorvel-AI-Chat"));
    EXPECT_FALSE(std::filesystem::exists(base / "Quorvel AI Chat"));
    EXPECT_EQ(read_text(base / "quorvel-ai-chat" / "db" / "main.sqlite"), "x");
  }
  {
    // Both earlier names: the oldest is never read.
    testing_support::TempDir base;
    testing_support::TempDir config;
    std::filesystem::create_directories(base / "Quorvel-AI-Chat");
    std::filesystem::create_directories(base / "Quorvel AI Chat");
    write_text(base / "Quorvel-AI-Chat" / "old", "o");
    move_old_folders(base.path(), config.path());
    EXPECT_EQ(read_text(base / "Quorvel-AI-Chat" / "old"), "o");
    // is_empty throws on a missing path, so this also shows that the folder exists. It is the
    // empty "Quorvel AI Chat" under its new name, and the file "old" did not come along.
    EXPECT_TRUE(std::filesystem::is_empty(base / "quorvel-ai-chat"));
  }
  {
    testing_support::TempDir base;
    testing_support::TempDir config;
    move_old_folders(base.path(), config.path());
    // With nothing to move, no folder is made ahead of time in either place.
    EXPECT_TRUE(std::filesystem::is_empty(base.path()));
    EXPECT_TRUE(std::filesystem::is_empty(config.path()));
  }
  {
    // The older name taken by a file: both exist, nothing moves.
    testing_support::TempDir base;
    testing_support::TempDir config;
    std::filesystem::create_directories(base / "Quorvel-AI-Chat");
    write_text(base / "Quorvel AI Chat", "");
    xlog::ScopedCapture capture;
    move_old_folders(base.path(), config.path());
    // The name counts as taken whatever stands there. Nothing is logged, because this is a case
    // where nothing is to be moved and not a rename that failed.
    EXPECT_TRUE(std::filesystem::is_directory(base / "Quorvel-AI-Chat"));
    EXPECT_FALSE(std::filesystem::exists(base / "quorvel-ai-chat"));
    EXPECT_TRUE(capture.records().empty());
  }
}

}  // namespace
