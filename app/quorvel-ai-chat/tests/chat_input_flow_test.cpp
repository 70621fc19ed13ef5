// The input of the real chat window, by flow, over a loopback Ollama
// server: a new user's first reply by keyboard alone (the welcome link,
// the message box, the picker by search, enter); each refusal with nothing
// lost; "shift-enter" and the row count; the layout switched mid-typing;
// attachments chosen, sent and removed; the toggles of an open
// conversation written as TRUE or NULL; the cards and their send buttons
// inside the window at its least width beside the sidebar.

#include <gtest/gtest.h>

#include "chat_input_flow_fixture.h"
#include "testing/source_dir.h"

namespace {

using namespace test_fixtures;

// Builds the path from source_dir(), so the tests find their data whatever directory they are
// started from.
std::filesystem::path attachment(const char* name) {
  return testing_support::source_dir() / "app/quorvel-ai-chat/tests/data/attachments" / name;
}

// Matches a substring of the stored content. The server sends "Hel" and "lo" as separate chunks,
// so a search for "Hello" counts a reply once both have been joined in its row. Callers poll this
// from settle() and compare it with the number of replies they expect so far.
std::int64_t replies_with(ChatFlow& f, const char* text) {
  auto pool = f.ui.pool();
  return count(pool, Statement(Sql("SELECT count(*) FROM messages WHERE role = 'Assistant' AND instr(content, ?) > 0"),
                               {Value(std::string(text))}));
}

// Reads the same transient thread settings that choose_model() writes, so a choice made in the
// picker can be compared with one set directly. An unset id comes back as an empty string.
std::pair<std::string, std::string> ui_model(ChatFlow& f, App& app) {
  const auto& s = f.ui.state().read(app).transient_thread_entity.read(app).settings;
  return {s.provider_id ? std::string(s.provider_id->view()) : "", s.model_id ? std::string(s.model_id->view()) : ""};
}

// Through the new-conversation card to an open conversation of llama3.2.
void start_with(ChatFlow& f, const std::string& text) {
  // The tab has to change first: it brings up the card whose text area is clicked below. The model
  // list must already be fetched by the caller.
  f.set_tab(1);
  f.choose_model("ollama", "llama3.2");
  // A failed ASSERT in this void helper returns from the helper alone; the calling test goes on
  // with its next line.
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type(text);
  f.ui.key("enter");
  // Waits for the tab and the stored reply together, since either could come first. The count must
  // be exactly 1, so this helper suits a database without an earlier "Hello" reply: a second call
  // on the same fixture would reach 2 and never meet the condition.
  f.ui.settle([&] { return f.tab() == 2 && replies_with(f, "Hello") == 1; });
}

// Apart from the last step, focus moves by tab and shift-tab alone, so the number of key presses
// encodes the tab order. A focusable control added or removed before the message box or the model
// select shifts every later step.
TEST(ChatInputFlow, FirstRunToAStreamedReplyByKeyboardAlone) {
  ChatFlow f;
  // The picker's search further down can find llama3.2 only once the model list has arrived.
  f.fetch_models();
  ASSERT_EQ(f.tab(), 0) << "the welcome screen";
  f.ui.key("tab");  // the sidebar's search
  f.ui.key("tab");
  f.ui.key("enter");
  ASSERT_EQ(f.tab(), 1) << "\"Start Conversation\"";
  // The sidebar's search, the temporary switch, the attachments, the message box.
  for (int i = 0; i < 4; ++i) f.ui.key("tab");
  f.ui.type("Hi there");
  EXPECT_EQ(f.pending_text(), "Hi there");
  f.ui.key("tab");  // the model select
  f.ui.key("enter");
  f.ui.animate(4);
  ASSERT_EQ(f.ui.overlays(), 1u) << "enter on the model select opens it";
  EXPECT_TRUE(f.toasts().empty()) << "and sends nothing";
  // No click or tab comes before this: the open picker has to take the typed text itself. The
  // pending message is left alone, as the stored 'Hi there' shows later.
  f.ui.type("llama");
  f.ui.key("down");
  f.ui.key("enter");
  f.ui.animate();
  EXPECT_EQ(f.ui.overlays(), 0u);
  ASSERT_TRUE(f.ui.with_app([&](App& app) {
    return ui_model(f, app) == std::pair<std::string, std::string> {"ollama", "llama3.2"};
  }));
  f.ui.key("shift-tab");  // back to the message box
  f.ui.key("enter");
  f.ui.settle([&] { return replies_with(f, "Hello") == 1; });
  EXPECT_EQ(f.tab(), 2);
  EXPECT_TRUE(f.toasts().empty());
  // A switch that is off is stored as NULL rather than 0, hence IS NULL for a conversation that is
  // not temporary.
  EXPECT_EQ(f.count_of("SELECT count(*) FROM conversations WHERE provider_id = 'ollama' AND is_temporary IS NULL"), 1);
  EXPECT_EQ(f.count_of("SELECT count(*) FROM threads WHERE model_id = 'llama3.2'"), 1);
  EXPECT_EQ(f.count_of("SELECT count(*) FROM messages WHERE role = 'User' AND instr(content, 'Hi there') > 0"), 1);
  // Stops the test before the index below would read from an empty list.
  ASSERT_FALSE(f.ollama.chats().empty());
  EXPECT_NE(f.ollama.chats()[0].body.find("Hi there"), std::string::npos);
  EXPECT_EQ(f.pending_text().value_or(""), "") << "the box is empty after the start";
  // The band's text area is the same renderer, emptied.
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("x");
  EXPECT_EQ(f.pending_text(), "x");
  EXPECT_EQ(f.rows(), 1u);
}

}  // namespace

namespace {

// A table of refusals, each run through the same steps: choose the tab and model, type, send, then
// check the toast, the text, the tab, the database and the server.
TEST(ChatInputFlow, EachRefusalSaysWhyAndLosesNothing) {
  struct Refusal {
    const char* what;
    std::uint8_t tab;
    std::vector<std::string> keys;  // typed texts, or keystrokes written as "<key>"
    // With nullopt choose_model() is skipped, so the new thread keeps whatever it started with.
    std::optional<std::pair<const char*, const char*>> model;
    const char* toast;
    // The text that must remain in the box. nullopt is compared as an empty string, so a pending
    // message that is unset and one that is empty both pass.
    std::optional<std::string> kept;
    // Comes last with a default, so the rows sent by enter can leave it out.
    bool by_button { false };
  };
  const Refusal cases[] = {
      {"an empty box", 1, {}, std::pair {"ollama", "llama3.2"}, "Please enter a message", std::nullopt},
      {"only blanks and a line break", 1, {"  ", "<shift-enter>", " "}, std::pair {"ollama", "llama3.2"}, "Please enter a message",
       "  \n "},
      {"the Send button with an empty box", 1, {}, std::pair {"ollama", "llama3.2"}, "Please enter a message", std::nullopt, true},
      {"no model chosen", 1, {"Hello"}, std::nullopt, "Please select a model", "Hello"},
      {"no conversation open", 2, {"Still here"}, std::nullopt, "Unable to find conversation", "Still here"},
  };
  for (const auto& c : cases) {
    // A fresh window, database and server for each case; the exact toast list and the zero counts
    // below rely on nothing being left from the case before.
    ChatFlow f;
    f.fetch_models();
    f.set_tab(c.tab);
    if (c.model) f.choose_model(c.model->first, c.model->second);
    ASSERT_TRUE(f.ui.click("message_text_area")) << c.what;
    for (const auto& k : c.keys) {
      // Strips the angle brackets: "<shift-enter>" has 13 characters, and substr(1, 11) gives
      // "shift-enter". A text that itself begins with "<" could therefore not be typed from this
      // table.
      if (k.starts_with("<")) f.ui.key(k.substr(1, k.size() - 2).c_str());
      else f.ui.type(k);
    }
    if (c.by_button) {
      ASSERT_TRUE(f.ui.click("send_button")) << c.what;
    } else {
      f.ui.key("enter");
    }
    f.ui.draw();
    // Compares the whole list, so a second toast fails the case as much as a wrong one.
    EXPECT_EQ(f.toasts(), std::vector<std::string> {c.toast}) << c.what;
    EXPECT_EQ(f.pending_text().value_or(""), c.kept.value_or("")) << c.what;
    EXPECT_EQ(f.tab(), c.tab) << c.what;
    EXPECT_EQ(f.count_of("SELECT count(*) FROM conversations"), 0) << c.what;
    EXPECT_TRUE(f.ollama.chats().empty()) << c.what;
  }
}

TEST(ChatInputFlow, AnOpenConversationWithoutAModelKeepsWhatWasTyped) {
  // Declared before the fixture because the seed lambda fills it by reference; the click on the
  // row below needs the id.
  std::int64_t id = 0;
  ChatFlow f(0, [&](Pool& pool) {
    id = add_conversation(pool, "Old model", 5, false, std::string("ollama"));
    const auto thread = add_thread(pool, id);
    // The server lists llama3.2 alone, so this thread names a model that the fetched list does not
    // offer.
    exec(pool, Statement(Sql("UPDATE threads SET provider_id = 'ollama', model_id = 'removed-model' WHERE id = ?"), {Value(thread)}));
  });
  f.fetch_models();
  ASSERT_TRUE(f.ui.click("conversation_row_" + std::to_string(id)));
  f.ui.settle([&] { return f.tab() == 2; });
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("keep me");
  f.ui.key("enter");
  EXPECT_EQ(f.toasts(), std::vector<std::string> {"Please select a model"});
  EXPECT_EQ(f.pending_text(), "keep me") << "refused before the box is emptied";
  EXPECT_EQ(f.count_of("SELECT count(*) FROM messages"), 0);
}

// The expected heights follow rows x 26 + 130 up to five rows: 156, 182, 208 and finally 5 x 26 +
// 130 = 260. No model is needed because nothing is sent.
TEST(ChatInputFlow, ShiftEnterBreaksTheLineAndTheCardFollowsItsRows) {
  ChatFlow f;
  f.set_tab(1);
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("one");
  // A copy of the bounds, kept for comparison after later frames have moved the card.
  const auto one = *f.ui.named("new_conversation_box");
  EXPECT_FLOAT_EQ(one.size.height.value, 156) << "1 x 26 + 130";
  f.ui.key("shift-enter");
  f.ui.type("two");
  const auto two = *f.ui.named("new_conversation_box");
  f.ui.key("shift-enter");
  f.ui.type("three");
  const auto three = *f.ui.named("new_conversation_box");
  EXPECT_EQ(f.rows(), 3u);
  EXPECT_EQ(f.pending_text(), "one\ntwo\nthree") << "shift-enter breaks the line and sends nothing";
  EXPECT_FLOAT_EQ(two.size.height.value, 182);
  EXPECT_FLOAT_EQ(three.size.height.value, 208);
  // One more row adds 26 px of height; a centred card takes half of it above, so its top rises by
  // 26 / 2 = 13.
  EXPECT_FLOAT_EQ(two.origin.y.value - three.origin.y.value, 13) << "up by half a row, still centred";
  for (int i = 0; i < 5; ++i) {
    f.ui.key("shift-enter");
    f.ui.type("more");
  }
  EXPECT_EQ(f.rows(), 5u) << "eight lines show five rows";
  EXPECT_FLOAT_EQ(f.ui.named("new_conversation_box")->size.height.value, 260);
  EXPECT_TRUE(f.toasts().empty());
}

// Compares the band's top in three states: the first frame after it appears, after its motion has
// ended, and straight after a line is added.
TEST(ChatInputFlow, TheBandComesFromTheMiddleOnceAndThenFollowsAtOnce) {
  ChatFlow f;
  f.fetch_models();
  start_with(f, "Hi");
  // A new section: the entrance plays from where the card stood.
  f.set_tab(2);
  const float viewport = f.ui.with_app([&](App& app) {
    float h = 0;
    (void)app.update_window(f.ui.launch->started.chat_window, [&](Window& w, App&) { h = w.viewport_size().height.value; });
    return h;
  });
  // The height of a one-row band and of the title bar. For a 576 px high viewport the band would
  // start at 34 + (576 - 34 - 156) / 2 = 227 and settle at 576 - 156 = 420.
  const float band = 156, title = 34;
  ASSERT_FLOAT_EQ(f.ui.named("ConversationRoot")->origin.y.value, title) << "the section starts below the title bar";
  // Sets the vertical layout directly, so that the click on the toggle below brings a band that
  // was absent from the frame before.
  f.ui.with_app([&](App& app) {
    f.ui.state().read(app).conversation_section_layout_entity.update(app, [](chat::ConversationSectionLayout& l, auto& cx) {
      l.value = 1;
      cx.notify();
    });
  });
  f.ui.draw();
  ASSERT_FALSE(f.ui.named("input_band")) << "the vertical layout has no band";
  ASSERT_TRUE(f.ui.click("layout_toggle_button"));
  // Must be read before any animate() call, while the band is still at its starting place.
  const auto first = *f.ui.named("input_band");

  EXPECT_NEAR(first.origin.y.value, title + (viewport - title - band) / 2, 1.0f) << "from the middle";
  f.ui.animate(60);
  const auto settled = *f.ui.named("input_band");
  EXPECT_NEAR(settled.origin.y.value, viewport - band, 0.5f) << "to the bottom in 0.75 s";
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("a");
  f.ui.key("shift-enter");
  f.ui.type("b");
  // No animate() comes before this check, so a band still gliding to its new place would fail it.
  // The second row puts the top 26 px higher.
  EXPECT_NEAR(f.ui.named("input_band")->origin.y.value, viewport - band - 26, 0.5f) << "a second row moves it at once";
}

TEST(ChatInputFlow, TheLayoutSwitchMidTypingKeepsTheText) {
  ChatFlow f;
  f.fetch_models();
  start_with(f, "Hi");
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("half way");
  ASSERT_TRUE(f.ui.click("layout_toggle_button"));
  EXPECT_TRUE(f.ui.named("vertical_input"));
  EXPECT_FALSE(f.ui.named("input_band"));
  EXPECT_EQ(f.pending_text(), "half way");
  ASSERT_TRUE(f.ui.click("message_text_area"));
  // Moves the caret behind "half way" wherever the click left it, so that " there" is appended and
  // not inserted.
  f.ui.key("ctrl-end");
  f.ui.type(" there");
  EXPECT_EQ(f.pending_text(), "half way there") << "the same text in the column";
  ASSERT_TRUE(f.ui.click("layout_toggle_button"));
  EXPECT_TRUE(f.ui.named("input_band"));
  EXPECT_EQ(f.pending_text(), "half way there");
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.key("enter");
  // Two, because start_with() already left one "Hello" reply in the database.
  f.ui.settle([&] { return replies_with(f, "Hello") == 2; });
  EXPECT_EQ(f.count_of("SELECT count(*) FROM messages WHERE role = 'User' AND instr(content, 'half way there') > 0"), 1);
}

TEST(ChatInputFlow, AttachmentsAreChosenShownRemovedAndSent) {
  ChatFlow f;
  f.fetch_models();
  f.set_tab(1);
  auto& platform = f.ui.launch->cx.platform();
  // The answer has to be scripted before the click that opens the dialog and asks for it.
  platform.script_paths_answer(std::vector<std::filesystem::path> {attachment("large.jpg"), attachment("clip.mp4"), attachment("large.pdf")});
  ASSERT_TRUE(f.ui.click("add_attachment_button"));
  // The names count from 0, so attachment_2 is the third file and its presence means that all
  // three are shown.
  f.ui.settle([&] { return f.ui.named("attachment_2").has_value(); });
  ASSERT_EQ(platform.dialog_requests().size(), 1u);
  ASSERT_TRUE(platform.dialog_requests()[0].open);
  EXPECT_TRUE(platform.dialog_requests()[0].open->multiple);
  EXPECT_FALSE(platform.dialog_requests()[0].open->accepted_types) << "no file-type filter";
  // A new choice replaces them; the ZIP is refused with its toast.
  platform.script_paths_answer(std::vector<std::filesystem::path> {attachment("large.png"), attachment("archive.zip"), attachment("small.txt")});
  ASSERT_TRUE(f.ui.click("add_attachment_button"));
  // attachment_1 was there after the first choice too, so it proves nothing alone. Once
  // attachment_2 is gone as well, the row holds the two accepted files: large.png at 0 and
  // small.txt at 1.
  f.ui.settle([&] { return !f.ui.named("attachment_2").has_value() && f.ui.named("attachment_1").has_value(); });
  EXPECT_EQ(f.toasts(), std::vector<std::string> {"Please select supported files (jpg, png, pdf, plain text)"});
  // Removes large.png; small.txt moves from index 1 to 0, which is why attachment_1 disappears and
  // attachment_0 stays.
  ASSERT_TRUE(f.ui.click("remove_attachment_button_0"));
  EXPECT_FALSE(f.ui.named("attachment_1"));
  ASSERT_TRUE(f.ui.named("attachment_0"));
  f.choose_model("ollama", "llama3.2");
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("Read this");
  f.ui.key("enter");
  f.ui.settle([&] { return replies_with(f, "Hello") == 1; });
  EXPECT_EQ(f.count_of("SELECT count(*) FROM messages WHERE role = 'User' AND instr(content, '.txt') > 0"), 1) << "the text file went along";
  EXPECT_EQ(f.count_of("SELECT count(*) FROM messages WHERE role = 'User' AND instr(content, '.png') > 0"), 0) << "the removed one did not";
  EXPECT_FALSE(f.ui.named("attachment_0")) << "the row is empty after the send";
}

TEST(ChatInputFlow, TheOpenConversationsSwitchesWriteTrueOrNull) {
  ChatFlow f;
  f.fetch_models();
  start_with(f, "Hi");
  struct Switch {
    const char* button;
    const char* column;
  };
  for (const Switch& s : {Switch {"temporary_toggle_button", "is_temporary"}, Switch {"web_search_button", "is_web_search_enabled"}}) {
    // A false stored as 0 would match neither this query nor the next, so the test tells NULL from
    // 0. A count of 1 is enough because start_with() made the single conversation.
    const std::string on = std::string("SELECT count(*) FROM conversations WHERE ") + s.column + " IS TRUE";
    const std::string off = std::string("SELECT count(*) FROM conversations WHERE ") + s.column + " IS NULL";
    ASSERT_TRUE(f.ui.click(s.button)) << s.button;
    f.ui.settle([&] { return f.count_of(on.c_str()) == 1; });
    ASSERT_TRUE(f.ui.click(s.button)) << s.button;
    f.ui.settle([&] { return f.count_of(off.c_str()) == 1; });
  }
  // The database was checked above; this checks that the open conversation's entity agrees with
  // it.
  EXPECT_TRUE(f.ui.with_app([&](App& app) {
    const auto& c = f.ui.state().read(app).conversation_entity.read(app);
    return !c.is_temporary && !c.is_web_search_enabled;
  }));
}

}  // namespace

// Where a card and its send button end, and where the last of the actions
// before the send button ends.
struct Fit {
  // All four are x positions in the window, so they can be compared with each other and with the
  // window's width.
  float card_right;
  float send_left;
  float send_right;
  float actions_right;
};

std::optional<Fit> fit_of(ChatFlow& f, const char* card) {
  const auto c = f.ui.named(card);
  const auto send = f.ui.named("send_button");
  const auto last = f.ui.named("web_search_button");
  // Any of the three missing from the frame gives nullopt, so callers assert the result before
  // they use it.
  if (!c || !send || !last) return std::nullopt;
  return Fit {c->origin.x.value + c->size.width.value, send->origin.x.value, send->origin.x.value + send->size.width.value,
              last->origin.x.value + last->size.width.value};
}

// A card's send button inside its border and padding (13 px), apart from
// the actions row.
void expect_fits(const Fit& fit, float width, const char* what) {
  EXPECT_LE(fit.card_right, width) << what;
  // For a card that ends at 800 the button may reach 787 at most.
  EXPECT_LE(fit.send_right, fit.card_right - 13) << what << ": its send button";
  EXPECT_LE(fit.actions_right, fit.send_left) << what << ": its actions";
}

TEST(ChatInputFlow, AtTheLeastWindowWidthTheInputFitsBesideTheSidebar) {
  // Both kits, since their controls may differ in width.
  for (std::uint8_t variant : {std::uint8_t {0}, std::uint8_t {1}}) {
    ChatFlow f(variant);
    f.fetch_models();
    start_with(f, "Hi");
    for (float width : {800.0f, 850.0f}) {
      SCOPED_TRACE(testing::Message() << "kit " << int(variant) << ", " << width << " px");
      f.ui.launch->window().simulate_resize({loom::geometry::px(width), loom::geometry::px(576)});
      // Lets the band come to rest at the new size before it is measured.
      f.ui.animate(60);
      ASSERT_TRUE(f.ui.named("model_select_trigger")) << "the band's row with its one thread's controls";
      EXPECT_FLOAT_EQ(f.ui.named("input_band")->origin.x.value, 300) << "beside the sidebar";
      auto band = fit_of(f, "input_card");
      ASSERT_TRUE(band);
      expect_fits(*band, width, "the band's card");
      ASSERT_TRUE(f.ui.click("layout_toggle_button"));
      auto column = fit_of(f, "vertical_input");
      ASSERT_TRUE(column);
      EXPECT_LE(column->card_right, width) << "the column";
      // The column is held to its outer edge alone, without the 13 px inset or the actions check
      // that expect_fits() makes for the cards.
      EXPECT_LE(column->send_right, column->card_right) << "the column's send button";
      // Back to the band, which the next width's checks expect to find.
      ASSERT_TRUE(f.ui.click("layout_toggle_button"));
    }
    f.set_tab(1);
    f.choose_model("ollama", "llama3.2");
    // Runs from wide to narrow, so the window is still 800 px wide when the model select is
    // measured after the loop.
    for (float width : {850.0f, 800.0f}) {
      SCOPED_TRACE(testing::Message() << "kit " << int(variant) << ", " << width << " px");
      f.ui.launch->window().simulate_resize({loom::geometry::px(width), loom::geometry::px(576)});
      f.ui.draw();
      auto card = fit_of(f, "new_conversation_card");
      ASSERT_TRUE(card);
      expect_fits(*card, width, "the new conversation's card");
    }
    const auto trigger = f.ui.named("model_select_trigger");
    ASSERT_TRUE(trigger);
    // Less than 224 px: the select must have shrunk to leave room for the rest of the row.
    EXPECT_LT(trigger->size.width.value, 14 * 16) << "the model select gives way in the narrow card";
  }
}
