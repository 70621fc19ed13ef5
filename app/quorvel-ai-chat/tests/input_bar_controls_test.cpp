// The input bar's thread controls beside the real chat window over a real
// database file: the model select's pick (thread, conversation, preview
// and both rows, "updated_at" kept; a conversation without a preview; a
// thread that is gone), the drawer's pick, the thread lookups, the
// reasoning button's cycle and its unsupported states, the token monitor,
// and the quick prompt menu over 1,200 saved prompts.

#include <gtest/gtest.h>

#include "headless/components/text_field/text_field.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/search_menu/search_menu_content.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "thread_controls_fixture.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/provider_model_select.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/quick_prompt_menu.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/reasoning_button.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/token_monitor.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/edit_thread_drawer_content.h"
#include "windows/ai_chat_window/xhelper/conversation/find_conversation_thread.h"
#include "windows/ai_chat_window/xhelper/row_write_queue.h"

namespace input_bar_controls_test {

using namespace test_fixtures;
namespace ix = quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents;
namespace et = quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread;
namespace xc = quorvel_ai_chat::windows::ai_chat_window::xhelper::conversation;
namespace rq = quorvel_ai_chat::windows::ai_chat_window::xhelper::row_write_queue;
using quorvel_ai_chat::models::thread::Thread;

// Checks that the input bar's controls change the entities in memory and the database rows
// together. Most tests seed rows through a callback given to ThreadControls, open the
// conversation, then call a control's function directly or click it in a small view built for the
// test. Row writes go through a queue, so a test settles on writes_done before it reads a row with
// SQL. Seeded carries the new ids out of the callback, which is why it is declared before the
// fixture and captured by reference.
struct Seeded {
  std::int64_t conversation { 0 };
  // In the order of the models passed to seed, so threads[0] has the first pair and threads[1] the
  // second.
  std::vector<std::int64_t> threads;
};

// A conversation dated long ago with threads of the given provider and model.
Seeded seed(Pool& pool, const std::vector<std::pair<const char*, const char*>>& models, const char* name = "Models") {
  Seeded s;
  s.conversation = add_conversation(pool, name, 10, false, "deep-seek");
  // A fixed old date makes a stray touch visible: a write that also set updated_at would no longer
  // read back as 2001-01-01.
  exec(pool, Statement(Sql("UPDATE conversations SET updated_at = '2001-01-01 00:00:00' WHERE id = ?"), {s.conversation}));
  for (const auto& [provider, model] : models) {
    auto id = add_thread(pool, s.conversation);
    // A null pointer becomes an empty Value, so the pair {nullptr, nullptr} gives a thread with
    // neither provider nor model.
    exec(pool, Statement(Sql("UPDATE threads SET provider_id = ?, model_id = ?, updated_at = '2001-01-01 00:00:00' WHERE id = ?"),
                         {provider ? Value(provider) : Value(), model ? Value(model) : Value(), id}));
    s.threads.push_back(id);
  }
  return s;
}

// Also holds when nothing has been queued, so it only means something when polled after the pick
// or click whose write is awaited.
bool writes_done(ThreadControls& c) { return c.with_app([&](App& app) { return rq::row_write_counts(app).pending == 0; }); }

std::optional<std::string> preview_provider(ThreadControls& c, std::int64_t id) {
  return c.with_app([&](App& app) -> std::optional<std::string> {
    for (const auto* p : loom::app::read_entity_list(app, c.ui.state().read(app).conversation_preview_vec_entity)) {
      if (p->id == id) return p->provider_id ? std::string(p->provider_id->view()) : "<none>";
    }
    return std::nullopt;
  });
}

TEST(InputBarModelSelect, APickChangesThreadConversationPreviewAndBothRowsButNotTheDates) {
  Seeded s;
  ThreadControls c([&](Pool& p) { s = seed(p, {{"deep-seek", "deepseek-chat"}}); });
  c.open(s.conversation);
  std::size_t list_told = 0;
  // The observer sits on the list entity and not on a single preview, so the count rises only when
  // the list itself is notified.
  auto watching = c.with_app([&](App& app) {
    return app.observe(c.ui.state().read(app).conversation_preview_vec_entity, [&](auto, App&) { ++list_told; });
  });
  c.with_app([&](App& app) {
    const auto& state = c.ui.state().read(app);
    ix::provider_model_select::choose_provider_model(xstd::SharedString("open-ai"), xstd::SharedString("gpt-4o"),
                                                     state.conversation_entity, c.ui.state(), s.threads[0], app);
  });
  // The pick returns before its rows are sure to be written; reading them without this wait could
  // still show the seeded values.
  c.settle([&] { return writes_done(c); });
  c.with_app([&](App& app) {
    const auto& conversation = c.ui.state().read(app).conversation_entity.read(app);
    EXPECT_EQ(conversation.provider_id->view(), "open-ai");
    const auto& row = c.thread(s.threads[0], app).read(app).row;
    EXPECT_EQ(row.provider_id->view(), "open-ai");
    EXPECT_EQ(row.model_id->view(), "gpt-4o");
  });
  EXPECT_EQ(preview_provider(c, s.conversation), "open-ai");
  // At least one, not exactly one: the test leaves open how many notifications a single pick
  // causes.
  EXPECT_GE(list_told, 1u) << "the sidebar is told";
  auto pool = c.ui.pool();
  // Joining the columns checks provider, model and date in one comparison. In SQL a NULL part
  // makes the whole joined text NULL, so a lost provider or model fails here too.
  EXPECT_EQ(first_text(pool, "SELECT provider_id || '/' || model_id || ' ' || updated_at FROM threads WHERE id = ?", s.threads[0]),
            "open-ai/gpt-4o 2001-01-01 00:00:00");
  EXPECT_EQ(first_text(pool, "SELECT provider_id || ' ' || updated_at FROM conversations WHERE id = ?", s.conversation),
            "open-ai 2001-01-01 00:00:00");

  // A thread the conversation no longer holds: only the conversation's side.
  c.with_app([&](App& app) {
    // The conversation was seeded with a single thread, so its id plus 99 belongs to no thread it
    // holds. The conversation must still take the new provider.
    ix::provider_model_select::choose_provider_model(xstd::SharedString("x-ai"), xstd::SharedString("grok-4"),
                                                     c.ui.state().read(app).conversation_entity, c.ui.state(), s.threads[0] + 99, app);
  });
  c.settle([&] { return writes_done(c); });
  EXPECT_EQ(first_text(pool, "SELECT provider_id FROM conversations WHERE id = ?", s.conversation), "x-ai");
  // This is the model from the first pick, not the seeded one, so the check depends on both picks
  // having run in this order.
  EXPECT_EQ(first_text(pool, "SELECT model_id FROM threads WHERE id = ?", s.threads[0]), "gpt-4o");
}

TEST(InputBarModelSelect, AConversationWithoutAPreviewStillGetsItsRows) {
  Seeded s;
  ThreadControls c([&](Pool& p) { s = seed(p, {{"deep-seek", "deepseek-chat"}}); });
  c.open(s.conversation);
  c.with_app([&](App& app) {
    // The handle is copied out of the state first, so the update can change the app without going
    // through a reference into that state. Only the list in memory is emptied; the conversation's
    // row stays in the database.
    auto list = c.ui.state().read(app).conversation_preview_vec_entity;
    list.update(app, [](auto& items, auto&) { items.clear(); });
    ix::provider_model_select::choose_provider_model(xstd::SharedString("anthropic"), xstd::SharedString("claude-haiku-4-5"),
                                                     c.ui.state().read(app).conversation_entity, c.ui.state(), s.threads[0], app);
  });
  c.settle([&] { return writes_done(c); });
  // Both rows must be written although there is no preview to change, so the row writes may not
  // hang on finding one.
  EXPECT_EQ(first_text(c.ui.pool(), "SELECT provider_id FROM conversations WHERE id = ?", s.conversation), "anthropic");
  EXPECT_EQ(first_text(c.ui.pool(), "SELECT model_id FROM threads WHERE id = ?", s.threads[0]), "claude-haiku-4-5");
}

TEST(ThreadSettingsDrawerModel, APickWritesTheThreadWholeAndThePreviewsProviderWhenThereIsOne) {
  Seeded s;
  ThreadControls c([&](Pool& p) { s = seed(p, {{"deep-seek", "deepseek-chat"}, {"deep-seek", "deepseek-reasoner"}}); });
  // Opening comes before the temperature change below on purpose. The thread entity is loaded with
  // no temperature, and its later whole-row write puts NULL over the 0.25. Opened afterwards, the
  // entity would have read the 0.25 and the check for NULL would not hold.
  c.open(s.conversation);
  { auto pool = c.ui.pool(); exec(pool, Statement(Sql("UPDATE threads SET temperature = 0.25 WHERE id = ?"), {s.threads[1]})); }
  c.with_app([&](App& app) {
    auto preview = xc::find_conversation_preview_entity(c.ui.state(), app);
    // An ASSERT leaves only the lambda it stands in. If the preview is missing, no pick is made
    // and the test goes on to fail at the row checks as well.
    ASSERT_TRUE(preview);
    et::choose_drawer_provider_model(xstd::SharedString("google-ai"), xstd::SharedString("gemini-2.5-pro"), c.thread(s.threads[0], app),
                                     preview, app);
    // This pick comes last but passes no preview, so its provider must not reach the
    // conversation's row, which keeps the one from the first pick.
    et::choose_drawer_provider_model(xstd::SharedString("open-ai"), xstd::SharedString("gpt-4o"), c.thread(s.threads[1], app),
                                     std::nullopt, app);
  });
  c.settle([&] { return writes_done(c); });
  auto pool = c.ui.pool();
  EXPECT_EQ(first_text(pool, "SELECT provider_id || '/' || model_id FROM threads WHERE id = ?", s.threads[0]), "google-ai/gemini-2.5-pro");
  EXPECT_EQ(first_text(pool, "SELECT provider_id || '/' || model_id FROM threads WHERE id = ?", s.threads[1]), "open-ai/gpt-4o");
  // SQLite's quote() turns a NULL into the text NULL, so an unset column can be compared as a
  // string; a surviving value would read 0.25.
  EXPECT_EQ(first_text(pool, "SELECT quote(temperature) FROM threads WHERE id = ?", s.threads[1]), "NULL")
      << "the whole row comes from the entity, which never read the later change";
  EXPECT_EQ(first_text(pool, "SELECT provider_id || ' ' || updated_at FROM conversations WHERE id = ?", s.conversation),
            "google-ai 2001-01-01 00:00:00") << "only the pick with a preview";
  EXPECT_EQ(preview_provider(c, s.conversation), "google-ai");
  c.with_app([&](App& app) {
    // Unlike the model select, the drawer changes the preview and the conversation's row but not
    // the open conversation's entity, which still has its seeded provider.
    EXPECT_EQ(c.ui.state().read(app).conversation_entity.read(app).provider_id->view(), "deep-seek") << "the drawer leaves it";
  });
}

TEST(FindConversationThread, NoneWithoutAnOpenConversationOrForAnotherId) {
  Seeded s;
  ThreadControls c([&](Pool& p) { s = seed(p, {{"deep-seek", "deepseek-chat"}, {nullptr, nullptr}}); });
  // The thread id is a real one from the database, so these empty results come from no
  // conversation being open and not from an unknown id.
  c.with_app([&](App& app) {
    EXPECT_EQ(xc::find_conversation_thread(c.ui.state().read(app).conversation_entity, s.threads[0], app), nullptr) << "none open";
    EXPECT_FALSE(xc::find_conversation_thread_entity(c.ui.state(), s.threads[0], app));
    EXPECT_FALSE(et::open_edit_thread_drawer(c.ui.state(), c.app_state(), s.threads[0], app)) << "the drawer stays shut";
  });
  c.open(s.conversation);
  c.with_app([&](App& app) {
    const auto& conversation = c.ui.state().read(app).conversation_entity;
    // Asking for the second thread shows that the lookup goes by id; one that returned the first
    // thread would pass the null check but fail on the id.
    const Thread* second = xc::find_conversation_thread(conversation, s.threads[1], app);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id(), s.threads[1]);
    EXPECT_EQ(xc::find_conversation_thread(conversation, s.threads[1] + 99, app), nullptr);
    EXPECT_TRUE(xc::find_conversation_preview_entity(c.ui.state(), app));
  });
}

// ---- The reasoning button

struct ReasoningCase {
  // Names the case in failure messages through SCOPED_TRACE.
  const char* what;
  const char* provider;
  const char* model;
  // Picks the expectation: a full cycle of efforts if true, four unchanged readings if false.
  bool supported;
};

// Each case gets its own fixture and database, so no effort carries over. Starting at THREE lets
// four clicks cover the wrap: THREE to unset, then ONE, TWO and back to THREE. It also gives the
// unsupported cases a set value that a stray click would visibly change.
TEST(ReasoningButton, FourClicksStepThroughTheEffortsAndUnsupportedModelsAreDisabled) {
  const ReasoningCase cases[] = {
      {"a reasoning model", "deep-seek", "deepseek-reasoner", true},
      {"a model without reasoning", "deep-seek", "deepseek-chat", false},
      {"an image model", "open-ai", "gpt-image-1", false},
      {"a model that is not offered", "deep-seek", "deepseek-gone", false},
      {"no model", nullptr, nullptr, false},
  };
  for (const auto& rc : cases) {
    SCOPED_TRACE(rc.what);
    Seeded s;
    ThreadControls c([&](Pool& p) { s = seed(p, {{rc.provider, rc.model}}); });
    c.open(s.conversation);
    { auto pool = c.ui.pool(); exec(pool, Statement(Sql("UPDATE threads SET reasoning_effort = 'THREE' WHERE id = ?"), {s.threads[0]})); }
    // The conversation was opened before the row was set to THREE, so the entity is given the same
    // value by hand. Without this, memory and row would start the cycle from different efforts.
    c.with_app([&](App& app) {
      c.thread(s.threads[0], app).update(app, [](Thread& t, auto&) { t.row.reasoning_effort = xstd::SharedString("THREE"); });
    });
    auto thread = c.thread(s.threads[0]);
    c.set_build([&, thread](Window&, App& app) { return ix::reasoning_button::conversation_reasoning_button(thread, c.app_state(), app); });
    std::vector<std::string> stored;
    for (int i = 0; i < 4; ++i) {
      // The click has to land in the unsupported cases too: the disabled button is still drawn and
      // found by its bounds, it just does nothing.
      ASSERT_TRUE(c.click(ix::reasoning_button::kReasoningButtonBounds));
      // Waiting after each click records each step; a single wait after the loop would leave only
      // the last effort to read.
      c.settle([&] { return writes_done(c); });
      stored.push_back(first_text(c.ui.pool(), "SELECT quote(reasoning_effort) FROM threads WHERE id = ?", s.threads[0]));
    }
    if (rc.supported) {
      // quote() puts text in single quotes and leaves NULL bare, so an unset effort cannot be
      // confused with a stored word.
      EXPECT_EQ(stored, (std::vector<std::string> {"NULL", "'ONE'", "'TWO'", "'THREE'"}));
    } else {
      EXPECT_EQ(stored, (std::vector<std::string>(4, "'THREE'"))) << "a disabled button changes nothing";
    }
  }
}

TEST(ReasoningButton, OnTheNewConversationScreenAClickChangesNoRow) {
  ThreadControls c;
  c.with_app([&](App& app) {
    // There is no thread row yet on this screen, so the provider and model are set on the
    // transient thread's settings, where the button must also keep the effort.
    c.ui.state().read(app).transient_thread_entity.update(app, [](auto& t, auto&) {
      t.settings.provider_id = xstd::SharedString("deep-seek");
      t.settings.model_id = xstd::SharedString("deepseek-reasoner");
    });
  });
  c.set_build([&](Window&, App& app) {
    return ix::reasoning_button::new_conversation_reasoning_button(c.ui.state().read(app).transient_thread_entity, c.app_state(), app);
  });
  // Taken before the clicks and compared afterwards, so writes that ran earlier do not matter.
  const auto before = c.with_app([&](App& app) { return rq::row_write_counts(app).executed; });
  ASSERT_TRUE(c.click(ix::reasoning_button::kReasoningButtonBounds));
  ASSERT_TRUE(c.click(ix::reasoning_button::kReasoningButtonBounds));
  c.with_app([&](App& app) {
    auto effort = c.ui.state().read(app).transient_thread_entity.read(app).settings.reasoning_effort;
    ASSERT_TRUE(effort);
    // Two clicks from an unset effort: the first gives ONE, the second TWO.
    EXPECT_EQ(effort->view(), "TWO");
    EXPECT_EQ(rq::row_write_counts(app).executed, before);
  });
}

// ---- The token monitor

TEST(TokenMonitor, TheFirstThreadsTokensAgainstItsModelsContext) {
  Seeded s;
  ThreadControls c([&](Pool& p) {
    s = seed(p, {{"deep-seek", "deepseek-reasoner"}, {"deep-seek", "deepseek-chat"}});
    // The first thread adds up to 400 + 599 = 999, with its third message left unset. The 90000
    // belongs to the second thread, so counting both would give 90999.
    exec(p, Statement(Sql("INSERT INTO messages (thread_id, role, content, token_count) VALUES (?, 'User', '\"a\"', 400), "
                          "(?, 'Assistant', '\"b\"', 599), (?, 'User', '\"c\"', NULL), (?, 'Assistant', '\"d\"', 90000)"),
                      {s.threads[0], s.threads[0], s.threads[0], s.threads[1]}));
  });
  // Works the text out afresh on each call, so it follows changes made to the entities between the
  // checks.
  auto text = [&] {
    return c.with_app([&](App& app) { return ix::token_monitor::token_monitor_text(c.ui.state(), c.app_state(), app); });
  };
  EXPECT_EQ(text(), std::nullopt) << "no conversation open";
  c.open(s.conversation);
  EXPECT_EQ(text(), "999/64k") << "the first thread only; an unset count adds nothing";
  c.with_app([&](App& app) {
    auto messages = c.thread(s.threads[0], app).read(app).message_vec_entity;
    // Raising the first message from 400 to 401 takes the sum from 999 to 1000, the point where
    // the figure changes from plain digits to "1k". Only the entity changes, so the text must come
    // from memory and not from the rows.
    messages.read(app).front().update(app, [](auto& m, auto&) { m.token_count = 401; });
  });
  EXPECT_EQ(text(), "1k/64k");
  struct Case {
    const char* provider;
    // Three ways to have no context size to show: no model at all, a model that is not offered,
    // and an image model.
    const char* model;
  } hidden[] = {{nullptr, nullptr}, {"deep-seek", "deepseek-gone"}, {"open-ai", "gpt-image-1"}};
  for (const auto& h : hidden) {
    c.with_app([&](App& app) {
      c.thread(s.threads[0], app).update(app, [&](Thread& t, auto&) {
        t.row.provider_id = h.provider ? std::optional(xstd::SharedString(std::string(h.provider))) : std::nullopt;
        t.row.model_id = h.model ? std::optional(xstd::SharedString(std::string(h.model))) : std::nullopt;
      });
    });
    EXPECT_EQ(text(), std::nullopt) << (h.model ? h.model : "no model");
  }
  // Relies on the loop's last case still being set on the thread, so the first drawing has an
  // unsupported model and must leave out the monitor's bounds.
  c.set_build([&](Window&, App&) { return ix::token_monitor::TokenMonitor(c.ui.state(), c.app_state()).into_element(); });
  EXPECT_FALSE(c.named(ix::token_monitor::kTokenMonitorBounds)) << "nothing drawn";
  c.with_app([&](App& app) {
    c.thread(s.threads[0], app).update(app, [&](Thread& t, auto&) {
      t.row.provider_id = xstd::SharedString("deep-seek");
      t.row.model_id = xstd::SharedString("deepseek-reasoner");
    });
  });
  // The model is valid again, but the bounds are looked up in what was last drawn, so a new
  // drawing is asked for first.
  c.redraw();
  EXPECT_TRUE(c.named(ix::token_monitor::kTokenMonitorBounds)) << "the figure drawn";
}

// ---- Quick prompts

constexpr int kPrompts = 1200;

// The saved prompts as the window holds them: 1,200, three of them named
// to be found.
std::vector<quorvel_ai_chat::models::prompt::Prompt> saved_prompts() {
  std::vector<quorvel_ai_chat::models::prompt::Prompt> out;
  for (int i = 1; i <= kPrompts; ++i) {
    quorvel_ai_chat::models::prompt::Prompt p;
    p.id = i;
    // Prompts 7 and 8 differ in the case of their first letter, which separates the two ways of
    // matching. Prompt 9 has the searched word only in its content, so a search that looked into
    // contents would find one row too many.
    p.name = xstd::SharedString(i == 7 ? std::string("Translate to French") : i == 8 ? std::string("translate to german")
                                : i == 9 ? std::string("Summary") : "Prompt " + std::to_string(i));
    p.content = xstd::SharedString(i == 9 ? std::string("Translate this text") : "Content of " + std::to_string(i) + "\nline two");
    out.push_back(std::move(p));
  }
  return out;
}

// Puts a message field and the quick prompt menu in one view over the same text input. The order
// in the constructor matters: the prompts and the input must exist before the view that uses them
// is built. The build function keeps a pointer to this object, so the object must stay where it
// was made.
struct QuickPrompts : ThreadControls {
  loom::app::Entity<headless::components::text_input::TextInputRenderer> input;
  QuickPrompts() {
    with_app([&](App& app) { loom::app::rebuild_entity_list(app, app_state().read(app).prompts, saved_prompts()); });
    input = with_app([&](App& app) { return headless::components::text_field::new_text_input_renderer(app); });
    set_build([this](Window&, App& app) {
      auto field = quorvel_ui::components::text_field::TextField::make();
      // The field draws the same renderer that is handed to the menu below. That is how a chosen
      // prompt ends up in the field, and why typed() sees both typed and inserted text.
      field.field.renderer = input;
      field.inner().bounds_name = "message_field";
      auto root = quorvel_ui::components::popover::popover_root_new_select<quorvel_ui::components::search_menu::SearchMenuContent>(
          std::source_location::current(), loom::geometry::Corner::BottomLeft);
      return loom::components::div()
          .child(std::move(field).into_element())
          .child(ix::quick_prompt_menu::quick_prompt_menu(std::move(root), app_state().read(app).prompts, input))
          .into_element();
    });
  }
  std::string typed() { return with_app([&](App& app) { return input.read(app).text(); }); }
};

// The rows a query gives, as the menu lists them.
std::vector<std::string> rows_for(QuickPrompts& q, std::optional<std::string> query) {
  // Fills a fresh menu content directly, without opening the popover, so the rows can be counted
  // without drawing or clicking.
  return q.with_app([&](App& app) {
    auto content = quorvel_ui::components::search_menu::SearchMenuContent::new_entity(app);
    std::vector<std::string> out;
    content.update(app, [&](auto& s, auto&) {
      // A missing query and an empty one are passed on as different values, so the tests can check
      // that both list all the prompts.
      ix::quick_prompt_menu::fill_quick_prompt_rows(
          s, query ? std::optional(xstd::SharedString(*query)) : std::nullopt, q.app_state().read(app).prompts, q.input, app);
      EXPECT_EQ(s.placeholder->view(), "Search prompts…");
      for (const auto& e : s.menu.read(app).list->get().entries) {
        // The row for an empty result is the only custom entry expected here; anything else counts
        // as a prompt. So a result of {"<inbox>"} means no prompts and one placeholder row.
        out.push_back(e.kind == headless::components::menu::MenuEntry::Kind::Custom ? "<inbox>" : "row");
      }
    });
    return out;
  });
}

TEST(QuickPromptMenu, TheRowsOf1200PromptsByQuery) {
  QuickPrompts q;
  EXPECT_EQ(rows_for(q, std::nullopt).size(), std::size_t(kPrompts)) << "no query: every prompt";
  EXPECT_EQ(rows_for(q, "").size(), std::size_t(kPrompts));
  // Prompts 7 and 8 match by name. A third row would mean that prompt 9 was found through its
  // content.
  EXPECT_EQ(rows_for(q, "translate").size(), 2u) << "names in any case; the content is not searched";
  EXPECT_EQ(rows_for(q, "Translate").size(), 1u) << "an upper-case letter matches case-sensitively";
  // No match gives one placeholder entry and not an empty list, so the whole vector is compared
  // rather than its size.
  EXPECT_EQ(rows_for(q, "zzzz"), (std::vector<std::string> {"<inbox>"}));
}

TEST(QuickPromptMenu, ChoosingAPromptReplacesTheTypedText) {
  QuickPrompts q;
  ASSERT_TRUE(q.click("message_field"));
  q.type("typed already");
  ASSERT_EQ(q.typed(), "typed already");
  ASSERT_TRUE(q.click(ix::quick_prompt_menu::kQuickPromptBounds));
  q.animate();
  ASSERT_EQ(q.overlays(), 1u);
  // With the menu open, the keys go to its search and not to the message field. "Summ" matches
  // only the name of prompt 9.
  q.type("Summ");
  // Down moves the highlight onto the matching row, and enter then chooses it.
  q.key("down");
  q.key("enter");
  q.animate();
  EXPECT_EQ(q.overlays(), 0u);
  // The prompt's content is inserted, not its name, and nothing of "typed already" or of the
  // search text is left.
  EXPECT_EQ(q.typed(), "Translate this text");
  // Opened again: a new, empty query; nothing matching shows the inbox row.
  ASSERT_TRUE(q.click(ix::quick_prompt_menu::kQuickPromptBounds));
  q.animate();
  q.type("qqqq");
  EXPECT_TRUE(q.named(ix::quick_prompt_menu::kEmptyRowBounds));
  // Escape closes without choosing, so the field must keep the earlier prompt and "qqqq" must not
  // show up in it.
  q.key("escape");
  q.animate();
  EXPECT_EQ(q.typed(), "Translate this text");
}

TEST(QuickPromptMenu, WithNoSavedPromptsTheMenuShowsTheInboxRow) {
  QuickPrompts q;
  // Empties the list the menu reads. Even without a query the placeholder row must appear, so it
  // depends on there being no rows and not on a failed search.
  q.with_app([&](App& app) { q.app_state().read(app).prompts.update(app, [](auto& list, auto&) { list.clear(); }); });
  EXPECT_EQ(rows_for(q, std::nullopt), (std::vector<std::string> {"<inbox>"}));
}

}  // namespace input_bar_controls_test
