// The whole program tried as a new user tries it, from outside (see
// program_trial.h): a first start and a restart that keeps everything, and
// the road through the program from the settings form to a restart.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "program_trial.h"

namespace {

using namespace std::chrono_literals;
using namespace program_trial;
using testing_support::ProgramWindow;

TEST(NewUserTrial, AFreshHomeWithTwoLocalServersToARestartThatKeepsEverything) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  t.name_the_servers();

  // First start: the window comes to the front with the keyboard, the
  // welcome screen shows, both servers are asked for their models.
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == t.window(); })) << "the window has the keyboard at start";
  EXPECT_TRUE(t.settle([&] {
    return requests_to(t.ollama, "GET", "/api/tags") == 1 && requests_to(t.lm_studio, "GET", "/api/v0/models") == 1;
  })) << t.output();
  const std::uint64_t welcome = t.still_picture();
  t.shot("i64-01-welcome");

  // "Open Settings": the settings window opens over the chat window.
  t.click_at(414, 358);
  ASSERT_TRUE(t.settle([&] { return t.windows().size() == 2; })) << t.output();
  const ProgramWindow::Id settings_window = t.windows().back();
  EXPECT_TRUE(t.settle([&] { return t.x().painted_throughout(settings_window); }));
  t.shot("i64-02-settings", settings_window);
  t.x().ask_to_close(settings_window);
  ASSERT_TRUE(t.settle([&] { return t.windows().size() == 1; })) << "the settings window closes alone";
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) == welcome; })) << "the welcome is drawn again";

  // "Start Conversation": the new-conversation screen.
  t.click_at(430, 324);
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) != welcome; })) << "the screen changes";
  t.shot("i64-03-new-conversation");
  const std::int64_t onboarding = t.count("SELECT count(*) FROM conversations");
  EXPECT_GT(onboarding, 0) << "the example conversations of a new home";
  ASSERT_TRUE(t.close());

  // Second start: what the first left is all there, nothing made twice.
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return requests_to(t.ollama, "GET", "/api/tags") == 2; }));
  t.shot("i64-09-restarted");
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations"), onboarding);
  const std::string settings = read_file(t.config_file());
  EXPECT_NE(settings.find(t.ollama.base_url()), std::string::npos) << settings;
  EXPECT_NE(settings.find(t.lm_studio.base_url()), std::string::npos) << settings;
  // The database holds the onboarding mark; the settings do not keep it.
  EXPECT_EQ(t.count("SELECT count(*) FROM onboarding"), 1);
  EXPECT_NE(settings.find("\"is_onboard_conversations_created\":null"), std::string::npos) << settings;
  ASSERT_TRUE(t.close());
  EXPECT_EQ(unexpected_errors(t.output()), "") << t.output();
}

// The menus' keys and the new conversation's, pressed as a user presses
// them: ctrl+w closes the settings window, ctrl+n shows the
// new-conversation screen, ctrl+q ends the program.
TEST(NewUserTrial, TheKeysCloseAWindowBeginAConversationAndQuit) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  t.name_the_servers();
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == t.window(); }));
  const std::uint64_t welcome = t.still_picture();
  const auto settings = t.open_settings_at(414, 358);
  ASSERT_TRUE(settings) << t.output();
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == *settings; }));
  t.keys({"ctrl+w"});
  ASSERT_TRUE(t.settle([&] { return t.windows().size() == 1; })) << "ctrl+w closes the settings window alone";
  EXPECT_TRUE(t.settle([&] { return t.x().focused() == t.window(); }));
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) == welcome; }));
  t.keys({"ctrl+n"});
  EXPECT_TRUE(t.settle([&] { return t.x().picture_hash(t.window()) != welcome; })) << "the new-conversation screen";
  t.still_picture();
  t.shot("keys-01-new-conversation");
  t.keys({"ctrl+q"});
  EXPECT_TRUE(t.ended());
  EXPECT_EQ(unexpected_errors(t.output()), "") << t.output();
}

// The road a new user takes through the program, by pointer and keys at
// the places a person finds on screen (the window opens at its default
// 900 x 576): both servers' addresses typed into the settings form, a
// model picked by search in the new-conversation card, a reply with code,
// a table and a formula, copied and edited, a note attached, a slow reply
// stopped, the thread's drawer and the quick prompts, a
// bookmark and its drawer, a second thread moved to the other server,
// one message to both, a regenerated reply, a conversation starred,
// another renamed, a third deleted, a search, dark mode, the other kit
// and a code theme; then a restart that keeps it all.
TEST(NewUserTrial, TheConversationRoadFromTheSettingsFormToARestart) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.shot("road-01-welcome");

  // Settings, AI Providers, to the end of the list: LM Studio's address,
  // then Ollama's just above it, each saved (Save asks for the models).
  const auto opened = t.open_settings_at(414, 358);
  ASSERT_TRUE(opened) << t.output();
  const ProgramWindow::Id settings = *opened;
  t.click_in(settings, 72, 72);
  t.point_at_in(settings, 569, 455);
  t.wheel(30);
  t.still_picture(settings);
  t.shot("road-02-providers", settings);
  t.click_in(settings, 489, 103);
  t.keys({"ctrl+a"});
  t.type(t.lm_studio.base_url());
  t.still_picture(settings);
  t.click_in(settings, 837, 103);
  EXPECT_TRUE(t.settle([&] { return requests_to(t.lm_studio, "GET", "/api/v0/models") >= 1; })) << t.output();
  t.point_at_in(settings, 569, 455);
  t.wheel(-3);
  t.still_picture(settings);
  t.click_in(settings, 489, 195);
  t.keys({"ctrl+a"});
  t.type(t.ollama.base_url());
  t.still_picture(settings);
  t.click_in(settings, 837, 195);
  EXPECT_TRUE(t.settle([&] { return requests_to(t.ollama, "GET", "/api/tags") >= 1; })) << t.output();
  t.still_picture(settings);
  t.shot("road-03-addresses-saved", settings);
  ASSERT_TRUE(t.close_other(settings));

  // "Start Conversation", the picker searched for llama, a first message.
  t.type_first_message("Show me code, a table and a formula", "road-04-picker");
  t.shot("road-05-card");
  t.keys({"Return"});
  // Finished replies (the generator ends each with "That is all.").
  const auto first_replies = [&] {
    return t.count(
        "SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Show me code') > 0 AND "
        "instr(content, 'That is all') > 0");
  };
  const auto second_replies = [&] {
    return t.count(
        "SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Now a table please') > 0 AND "
        "instr(content, 'That is all') > 0");
  };
  ASSERT_TRUE(t.settle([&] { return first_replies() == 1; })) << t.output();
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-06-reply");
  EXPECT_EQ(t.count("SELECT count(*) FROM threads WHERE provider_id = 'ollama' AND model_id = 'llama3.2:3b'"), 1);

  // The reply copied from its action row: another program pastes its
  // markdown.
  t.click_at(344, 352);
  EXPECT_TRUE(t.settle([&] {
    const std::string pasted = t.clipboard();
    return pasted.find("Show me code") != std::string::npos && pasted.find("That is all.") != std::string::npos;
  })) << t.clipboard();

  // The reply edited in its drawer: a word typed before its text, saved.
  t.click_at(408, 352);
  t.still_picture();
  t.click_at(540, 160);
  t.keys({"ctrl+Home"});
  t.type("Edited. ");
  t.still_picture();
  t.shot("road-06a-edit");
  t.click_at(838, 452);
  EXPECT_TRUE(t.settle([&] {
    return t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND content LIKE '\"Edited. You asked: Show me code%'") == 1;
  })) << t.output();
  t.point_at(1000, 560);
  t.still_picture();

  // A note attached through the file dialog (zenity's, its path typed as a
  // user types one) and sent: the server reads its text.
  const std::filesystem::path note = t.dir() / "notes.txt";
  std::ofstream(note) << "Remember the milk.\n";
  t.click_at(417, 458);
  t.await_window_named("zenity");
  // The dialog takes keys once it has the focus and has drawn its list.
  ASSERT_TRUE(t.settle([&] { return t.x().focused() != t.window(); }));
  std::this_thread::sleep_for(1s);
  t.keys({"ctrl+l"});
  std::this_thread::sleep_for(300ms);
  t.type(note.string());
  std::this_thread::sleep_for(300ms);
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] { return t.windows().size() == 1 && t.x().focused() == t.window(); }));
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-06b-attached");
  t.click_at(510, 499);
  t.type("What does the note say?");
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] {
    return t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Remember the milk.') > 0 AND "
                   "instr(content, 'That is all') > 0") == 1;
  })) << t.output();
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE role = 'User' AND instr(content, '\"name\":\"notes.txt\"') > 0"), 1);

  // A slow reply (nine words, three seconds apart) stopped from its
  // action row once it shows: the program drops the stream, the reply
  // never finishes.
  testing_support::LocalServerFaults slow;
  slow.gap = 3s;
  t.ollama.set_faults(slow);
  const std::size_t chats = requests_to(t.ollama, "POST", "/api/chat");
  const std::size_t dropped = t.ollama.disconnects();
  t.click_at(510, 499);
  t.type("Tell me a story");
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] { return requests_to(t.ollama, "POST", "/api/chat") > chats; }));
  // The stop button of its action row, where the last reply's stands
  // greyed, shows in red while the reply streams.
  EXPECT_TRUE(t.settle([&] { return t.red_at(504, 352); })) << t.output();
  t.click_at(504, 352);
  EXPECT_TRUE(t.settle([&] { return t.ollama.disconnects() > dropped; })) << t.output();
  t.ollama.set_faults({});
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-06c-stopped");
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, 'Tell me a story') > 0 AND "
                    "instr(content, 'That is all') > 0"),
            0);

  // The thread's settings drawer and the quick prompt menu, each closed
  // with Escape.
  t.click_at(569, 540);
  t.still_picture();
  t.shot("road-07-thread-drawer");
  t.keys({"Escape"});
  t.click_at(649, 540);
  t.still_picture();
  t.shot("road-08-quick-prompts");
  t.keys({"Escape"});
  t.still_picture();

  // The reply bookmarked from its action row, then the bookmarks drawer.
  t.click_at(376, 352);
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM messages WHERE is_pinned = 1") == 1; }));
  t.click_at(663, 16);
  t.still_picture();
  t.shot("road-09-bookmarks");
  t.keys({"Escape"});
  t.still_picture();

  // "New thread", moved to LM Studio's model in its pill's drawer.
  t.click_at(615, 16);
  const auto threads_of_the_conversation = [&] {
    return t.count("SELECT count(*) FROM threads WHERE conversation_id = "
                   "(SELECT conversation_id FROM threads WHERE model_id = 'llama3.2:3b' LIMIT 1)");
  };
  ASSERT_TRUE(t.settle([&] { return threads_of_the_conversation() == 2; })) << t.output();
  t.still_picture();
  t.click_at(823, 391);
  t.still_picture();
  t.click_at(648, 116);
  t.still_picture();
  t.type("qwen3");
  t.keys({"Down", "Return"});
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM threads WHERE provider_id = 'lm-studio' AND model_id = 'qwen3-8b'") == 1; }));
  t.keys({"Escape"});
  t.point_at(1000, 560);
  t.still_picture();

  // One message to both threads: each server answers its own.
  t.click_at(510, 499);
  t.type("Now a table please");
  t.keys({"Return"});
  EXPECT_TRUE(t.settle([&] { return second_replies() == 2; })) << t.output();
  EXPECT_GE(requests_to(t.lm_studio, "POST", "/v1/chat/completions"), 1u);
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-10-two-threads");

  // The second thread's reply regenerated: asked again of LM Studio.
  const std::size_t asked = requests_to(t.lm_studio, "POST", "/v1/chat/completions");
  t.click_at(772, 352);
  EXPECT_TRUE(t.settle([&] { return requests_to(t.lm_studio, "POST", "/v1/chat/completions") > asked; }));
  EXPECT_TRUE(t.settle([&] { return second_replies() == 2; }));

  // The sidebar (the road's conversation first, then the six of the
  // onboarding): "Travel Planner" starred from its row's menu (it moves to
  // the top), "LaTeX Math Tutor" renamed in its drawer, "Short Video
  // Generation" deleted through its dialog, then a search.
  t.point_at(100, 322);
  t.still_picture();
  t.until_changed_around(140, 350, [&] { t.right_click(); });
  t.shot("road-11-conversation-menu");
  t.until_changed_around(140, 350, [&] { t.click_at(140, 350); });
  EXPECT_TRUE(t.settle([&] {
    return t.count("SELECT count(*) FROM conversations WHERE is_pinned = 1 AND name LIKE 'Travel Planner%'") == 1;
  })) << t.output();
  t.choose_from_menu_of(100, 322, 140, 382, kRenameName);
  t.rename_to("Math notes");
  t.shot("road-12-rename");
  t.click_at(837, 192);
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM conversations WHERE name = 'Math notes'") == 1; }));
  t.still_picture();
  const std::int64_t before_delete = t.count("SELECT count(*) FROM conversations");
  t.choose_from_menu_of(100, 250, 140, 342, kDeleteButton);
  t.shot("road-13-delete-dialog");
  t.click_at(kDeleteButton.first, kDeleteButton.second);
  EXPECT_TRUE(t.settle([&] { return t.count("SELECT count(*) FROM conversations") == before_delete - 1; }));
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE name = 'Short Video Generation'"), 0);
  t.click_at(200, 63);
  t.type("math");
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-14-search");
  t.click_at(200, 63);
  t.keys({"ctrl+a", "BackSpace"});
  t.point_at(1000, 560);
  t.still_picture();

  // Dark from the title bar.
  t.click_at(711, 16);
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-15-dark");

  // The settings again, from the title bar: the Shadow UI kit, then a code
  // theme for light mode from its list.
  const auto reopened = t.open_settings_at(759, 16);
  ASSERT_TRUE(reopened) << t.output();
  const ProgramWindow::Id general = *reopened;
  t.still_picture(general);
  t.click_in(general, 816, 227);
  t.still_picture(general);
  t.click_in(general, 831, 304);
  EXPECT_TRUE(t.settle([&] { return read_file(t.config_file()).find("\"theme_variant\":\"Shadow UI\"") != std::string::npos; }));
  t.still_picture(general);
  t.click_in(general, 771, 504);
  t.still_picture(general);
  t.shot("road-16-code-themes", general);
  t.click_in(general, 752, 524);
  EXPECT_TRUE(t.settle([&] {
    return read_file(t.config_file()).find("\"syntax_light_theme_name\":\"Catppuccin Latte\"") != std::string::npos;
  }));
  t.still_picture(general);
  t.shot("road-17-shadow-ui-settings", general);
  ASSERT_TRUE(t.close_other(general));
  t.point_at(1000, 560);
  t.still_picture();
  t.shot("road-18-shadow-ui-dark");
  const std::int64_t conversations = t.count("SELECT count(*) FROM conversations");
  ASSERT_TRUE(t.close());

  // Again: the addresses, the conversation, its threads, the bookmark and
  // dark mode all kept.
  ASSERT_TRUE(t.start());
  t.still_picture();
  t.shot("road-19-restarted");
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations"), conversations);
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE is_pinned = 1"), 1);
  EXPECT_EQ(t.count("SELECT count(*) FROM threads WHERE model_id = 'qwen3-8b'"), 1);
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE is_pinned = 1 AND name LIKE 'Travel Planner%'"), 1);
  EXPECT_EQ(t.count("SELECT count(*) FROM conversations WHERE name = 'Math notes'"), 1);
  const std::string saved = read_file(t.config_file());
  EXPECT_NE(saved.find(t.ollama.base_url()), std::string::npos) << saved;
  EXPECT_NE(saved.find(t.lm_studio.base_url()), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"app_theme_mode\":\"DARK\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"theme_variant\":\"Shadow UI\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"syntax_light_theme_name\":\"Catppuccin Latte\""), std::string::npos) << saved;
  ASSERT_TRUE(t.close());
  EXPECT_EQ(unexpected_errors(t.output()), "") << t.output();
}

// Servers that never stop: a model list without end, then a reply that
// runs on at a megabyte a second. The list fails and the program goes on;
// closing the window during the reply cancels the transfer, keeps what was
// shown and ends the program with status 0 (the time it took is reported,
// not judged).
TEST(NewUserTrial, ServersThatNeverStopHoldNeitherTheProgramNorItsClose) {
  ASSERT_TRUE(std::filesystem::exists(program())) << program();
  Trial t;
  if (!t.display_ok() || !Trial::tools_ok()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xclip and zenity";
  t.name_the_servers();
  testing_support::LocalServerFaults endless_list;
  endless_list.endless_list = true;
  t.lm_studio.set_faults(endless_list);
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.settle([&] { return requests_to(t.lm_studio, "GET", "/api/v0/models") == 1; })) << t.output();
  EXPECT_TRUE(t.lm_studio.wait_for_pours_to_end(kGuard)) << "the list is left at its bound";
  t.still_picture();

  testing_support::LocalServerFaults runaway;
  runaway.runaway = true;
  runaway.bytes_per_second = 1'000'000;
  t.ollama.set_faults(runaway);
  t.type_first_message("Tell me a long story");
  t.keys({"Return"});
  const auto stored = [&] {
    return t.count("SELECT length(content) FROM messages WHERE role = 'Assistant' AND instr(content, 'Tell me a long story') > 0");
  };
  ASSERT_TRUE(t.settle([&] { return stored() > 0; })) << t.output();
  // Some seconds of the reply, megabytes of it shown.
  ASSERT_TRUE(t.settle([&] { return t.ollama.poured_bytes() > 3'000'000; })) << t.output();
  t.shot("runaway-01-streaming");
  const std::int64_t before_close = stored();
  const std::size_t dropped = t.ollama.disconnects();
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(t.close());
  const auto exited = std::chrono::steady_clock::now();
  RecordProperty("close_to_exit_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(exited - asked).count()));
  EXPECT_TRUE(t.ollama.wait_for_pours_to_end(kGuard));
  EXPECT_GT(t.ollama.disconnects(), dropped);
  // What was shown is kept: at least what was stored before the close,
  // the reply again and again.
  EXPECT_GE(stored(), before_close);
  EXPECT_EQ(t.count("SELECT count(*) FROM messages WHERE role = 'Assistant' AND "
                    "content LIKE '\"You asked: Tell me a long story\\n\\nThat is all.You asked: Tell me%'"),
            1);
}

}  // namespace
