// The thread controls where the user finds them, on the real chat window
// over a real database file and loopback model servers: the band's and
// the vertical column's model select, settings button, reasoning button,
// quick prompts and token figure, in their order; none of the thread's
// with two threads, whose pills open each thread's own drawer; the
// new-conversation card's, with the local servers' models listed. Each used by mouse and by keyboard; the drawer's values
// reach the thread's row and the next request, and survive a restart.

#include <gtest/gtest.h>

#include "ai-ui/components/provider_model_select/provider_model_select_filter_models.h"
#include "chat_input_flow_fixture.h"
#include "seeded_prompt_names.h"
#include "testing/chat_completions_server.h"
#include "testing/local_model_server.h"
#include "threads_fixture.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/actions_section.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/quick_prompt_menu.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/reasoning_button.h"
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/token_monitor.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_button.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/thread_settings_form.h"
#include "windows/ai_chat_window/xcomponents/xthread/edit_thread/xcomponents/provider_model_select.h"
#include "windows/ai_chat_window/xhelper/row_write_queue.h"
#include "xjson/parse.h"

namespace thread_controls_in_place_test {

using namespace test_fixtures;
using testing_support::LocalModelServer;
using testing_support::LocalServerKind;
namespace ix = quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents;
namespace et = quorvel_ai_chat::windows::ai_chat_window::xcomponents::xthread::edit_thread;
namespace rq = quorvel_ai_chat::windows::ai_chat_window::xhelper::row_write_queue;
namespace pms = ai_ui::components::provider_model_select;

// Names under which the drawn window records each control's bounds; the tests look up and click by
// these names. The bar's names serve the band, the vertical column and the new-conversation card
// alike, so a test tells the places apart by the container it checks against. The drawer's model
// select has a constant of its own.
const char* const kModelSelect = ix::kModelSelectBounds;
const char* const kSettings = et::kThreadSettingsButtonBounds;
const char* const kReasoning = ix::reasoning_button::kReasoningButtonBounds;
const char* const kQuickPrompt = ix::quick_prompt_menu::kQuickPromptBounds;
const char* const kTokens = ix::token_monitor::kTokenMonitorBounds;
const char* const kDrawerModel = et::xcomponents::provider_model_select::kModelSelectBounds;

// Row ids that seed() hands to the tests. In pair_threads the order matters: index 0 is the
// DeepSeek Chat thread, index 1 the Reasoner, and tests index it directly. Without seeding the ids
// stay 0 and the list empty.
struct Stored {
  std::int64_t solo { 0 };
  std::int64_t solo_thread { 0 };
  std::int64_t pair { 0 };
  std::vector<std::int64_t> pair_threads;
};

// "Solo": one DeepSeek Reasoner thread with 999 tokens used; "Pair": a
// DeepSeek Chat thread and a DeepSeek Reasoner one. Both dated long ago.
Stored seed(Pool& pool) {
  Stored s;
  s.solo = add_conversation(pool, "Solo", 20, false, "deep-seek");
  s.solo_thread = add_thread_of(pool, s.solo, "deep-seek", "deepseek-reasoner");
  // The token counts add up to the figure the band must show: 400 + 599 = 999. The contents carry
  // their own double quotes, so each column value is a JSON string.
  exec(pool, Statement(Sql("INSERT INTO messages (thread_id, role, content, token_count) VALUES (?, 'User', '\"a\"', 400), "
                           "(?, 'Assistant', '\"b\"', 599)"),
                       {s.solo_thread, s.solo_thread}));
  s.pair = add_conversation(pool, "Pair", 10, false, "deep-seek");
  s.pair_threads = {add_thread_of(pool, s.pair, "deep-seek", "deepseek-chat"),
                    add_thread_of(pool, s.pair, "deep-seek", "deepseek-reasoner")};
  // Dating comes after the inserts and has no WHERE, so each seeded row gets the same old stamp.
  // Later checks read that stamp back: a settings change that touched updated_at would show a date
  // other than 2001.
  exec(pool, Statement(Sql("UPDATE conversations SET updated_at = '2001-01-01 00:00:00'")));
  exec(pool, Statement(Sql("UPDATE threads SET updated_at = '2001-01-01 00:00:00'")));
  return s;
}

// The chat window of a user whose settings name a loopback Ollama and LM
// Studio, with a DeepSeek key whose URL is a loopback chat-completions
// server; the window 1500 × 900.
struct InPlace {
  // Member order matters here. The callbacks given to ui run while ui is being constructed; they
  // read the servers' URLs and assign ids, so those members must already exist. Were ids declared
  // after ui, its own initialisation would wipe what seed() stored. Destruction runs the other
  // way, so the program ends before the servers it talks to.
  LocalModelServer ollama {LocalServerKind::Ollama, {"llama3.2"}};
  LocalModelServer lm_studio {LocalServerKind::LMStudio, {"qwen3-8b"}};
  testing_support::ChatCompletionsServer deep_seek;
  Stored ids;
  ChatUi ui;

  explicit InPlace(bool seeded = true)
      : ui([this, seeded](Pool& p) { if (seeded) ids = seed(p); }, 0,
           [this](Home& home) {
             // The file is loaded, changed in two fields and saved, which keeps its other
             // settings. Because these URLs live in the home folder, a restart finds them again;
             // the DeepSeek URL and key do not, and ready() sets them after each start.
             auto config = AppConfigState::load_from(home.config_path);
             config.ollama_api_url = xstd::SharedString(ollama.base_url());
             config.lm_studio_api_url = xstd::SharedString(lm_studio.base_url());
             EXPECT_TRUE(config.save().ok());
           },
           true) {
    // A whole streamed reply: one text chunk, then the end marker. The tests judge the requests
    // the server received, not this text.
    deep_seek.set_script(testing_support::ChatCompletionsScript::stream({testing_support::chat_chunk_line("Hi"), "data: [DONE]\n\n"}));
    ready();
  }
  // After each start: the window's size, the key, the local models.
  void ready() {
    ui.launch->window().simulate_resize({loom::geometry::px(1500), loom::geometry::px(900)});
    ui.with_app([&](App& app) {
      // The key and URL are written to the provider entity itself, so chat requests for DeepSeek
      // go to the loopback server. The notify tells observers that the provider changed.
      ui.launch->started.app_state.read(app).provider(ai::provider::ProviderKind::DeepSeek).update(app, [&](ai::provider::Provider& p, auto& cx) {
        p.set_api_url(xstd::SharedString(deep_seek.base_url()));
        p.set_api_key(xstd::SharedString("sk-loopback-deepseek-0123"));
        cx.notify();
      });
    });
    // The platform's clock is moved by hand, then the wait lasts until a model from each local
    // server is listed. Tests click model rows by their index, and a list still filling could
    // shift those rows under them.
    ui.launch->cx.platform().advance_clock(std::chrono::seconds(1));
    ui.settle([&] { return has_model("ollama", "llama3.2") && has_model("lm-studio", "qwen3-8b"); });
  }
  // The program quits and starts again over the same home folder.
  void restart() {
    // The state handle goes before the launch it came from, and the old launch is gone before a
    // new one opens the same home folder. Otherwise two running programs would share one database.
    ui.m_state.reset();
    ui.launch.reset();
    // The new launch takes ownership of a text system, so a fresh one is made from the same font
    // configuration.
    auto text = loom_linux::text::FtTextSystem::create({.fontconfig_file = ui.fonts.config_file().string()});
    ASSERT_TRUE(text.ok());
    ui.launch = std::make_unique<Launch>(ui.home, loom::platform::WindowAppearance::Light, std::move(text).value());
    ui.launch->settle();
    (void)ui.state();
    ui.draw();
    // The provider entity that held the key and URL went away with the old launch, so the setup is
    // repeated. The servers belong to the fixture and keep running across the restart.
    ready();
  }

  bool has_model(const char* provider, const char* model) { return offers_model(ui, provider, model); }
  void open(std::int64_t conversation) {
    // An ASSERT that fails here leaves this helper alone; the calling test runs on. The same holds
    // for the other void helpers that assert.
    ASSERT_TRUE(ui.click("conversation_row_" + std::to_string(conversation)));
    // The click may load the conversation later, so the wait is for its id to appear in the
    // window's state, not for a fixed time.
    ui.settle([&] { return ui.with_app([&](App& app) { return ui.state().read(app).conversation_entity.read(app).id == conversation; }); });
    ui.animate(50);  // the band's entrance
  }
  // Writes the tab value into its entity directly, without a click; the notify is what makes
  // observers react. The tests pass 1, after which the new-conversation card is on screen.
  void set_tab(std::uint8_t value) {
    ui.with_app([&](App& app) {
      ui.state().read(app).ai_chat_content_tab_entity.update(app, [&](chat::AIChatContentTab& t, auto& cx) {
        t.value = value;
        cx.notify();
      });
    });
    ui.animate(50);
  }
  // One click flips the layout, so calling this twice returns to the band. The test that checks
  // the column relies on that.
  void toggle_layout() {
    ASSERT_TRUE(ui.click("layout_toggle_button"));
    ui.animate(4);
  }
  // A control changes the entity in memory first and its row through a queue. Reading the database
  // before the queue is empty could return the old value, so tests call settle_writes() before
  // stored().
  bool writes_done() { return ui.with_app([&](App& app) { return rq::row_write_counts(app).pending == 0; }); }
  void settle_writes() { ui.settle([&] { return writes_done(); }); }
  std::string stored(const char* sql, std::int64_t id) { return first_text(ui.pool(), sql, id); }
  // Searches the threads of the open conversation, so open() must come first. With no match it
  // records a failure and returns an empty static thread, which lets the caller read fields
  // without a crash. The reference points into the app's entity: use it inside the same with_app
  // call.
  const quorvel_ai_chat::models::thread::Thread& thread(std::int64_t id, App& app) {
    for (const auto& t : ui.state().read(app).conversation_entity.read(app).thread_vec_entity.read(app))
      if (t.read(app).id() == id) return t.read(app);
    static const quorvel_ai_chat::models::thread::Thread none;
    ADD_FAILURE() << "no thread " << id;
    return none;
  }
  std::string thread_model(std::int64_t id) {
    return ui.with_app([&](App& app) {
      // An absent provider or model becomes an empty part, so a thread with neither reads "/".
      const auto& row = thread(id, app).row;
      return (row.provider_id ? std::string(row.provider_id->view()) : "") + "/" + (row.model_id ? std::string(row.model_id->view()) : "");
    });
  }
  // The row a model takes in the picker's list for a query: as the list
  // filters, with no kind toggled.
  std::string model_row(const char* query, const char* model_id) {
    return ui.with_app([&](App& app) {
      auto candidates = loom::app::read_entity_list(app, ui.launch->started.app_state.read(app).provider_models);
      // Runs the picker's own filter over the app's model list, so the index matches the row drawn
      // for the same query. The caller must have typed that same text: a row index worked out for
      // "llama" means nothing in an unfiltered list.
      auto kept = pms::provider_model_select_filter_models(query ? std::optional(xstd::SharedString(std::string(query))) : std::nullopt,
                                                           candidates);
      for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i].model_id().view() == model_id) return "model_row_" + std::to_string(i);
      // The name returned after a failure carries no index, so no row answers to it and the click
      // that follows fails too.
      ADD_FAILURE() << model_id << " is not listed for " << (query ? query : "no query");
      return std::string("model_row_none");
    });
  }
  // Reads the pending message from the window's state, not from the text box. Absent content and
  // empty content both come back as "".
  std::string typed() {
    return ui.with_app([&](App& app) {
      const auto& t = ui.state().read(app).transient_conversation_entity.read(app);
      return t.message_content ? std::string(t.message_content->view()) : std::string();
    });
  }
  // Tab from the message box `n` times.
  void tab_from_message_box(int n) {
    // The click puts the focus in the message box, the fixed starting point for counting. With one
    // thread open the stops are: 1 model select, 2 settings, 3 reasoning, 4 quick prompts. With
    // two threads the first three are absent and these counts no longer hold.
    ASSERT_TRUE(ui.click("message_text_area"));
    for (int i = 0; i < n; ++i) ui.key("tab");
  }
  std::vector<testing_support::ServedRequest> chats() const { return deep_seek.requests(); }
};

// Missing bounds give -1, left of anything inside the window, so a missing control cannot pass the
// check for increasing positions.
float left(const std::optional<Bounds>& b) { return b ? b->origin.x.value : -1; }

// Missing bounds on either side count as not inside. The right and bottom edges get half a pixel
// of slack for rounding: in a container ending at 1500, a control ending at 1500.4 passes and one
// ending at 1500.6 does not. The left and top edges get none.
bool inside(const std::optional<Bounds>& inner, const std::optional<Bounds>& outer) {
  if (!inner || !outer) return false;
  return inner->origin.x.value >= outer->origin.x.value && inner->origin.y.value >= outer->origin.y.value &&
         inner->origin.x.value + inner->size.width.value <= outer->origin.x.value + outer->size.width.value + 0.5f &&
         inner->origin.y.value + inner->size.height.value <= outer->origin.y.value + outer->size.height.value + 0.5f;
}

// The controls of a bar, left to right, all inside `container`.
void expect_in_order(InPlace& f, const std::vector<std::string>& names, const char* container) {
  const auto box = f.ui.named(container);
  ASSERT_TRUE(box) << container;
  // Starting at -1 lets a first control at x = 0 pass. Each left edge must then be strictly
  // greater than the last, so two controls at the same x fail.
  float last = -1;
  for (const auto& name : names) {
    const auto b = f.ui.named(name);
    ASSERT_TRUE(b) << name << " in " << container;
    EXPECT_TRUE(inside(b, box)) << name << " in " << container;
    EXPECT_GT(left(b), last) << name << " follows the one before it in " << container;
    last = left(b);
  }
}

TEST(ThreadControlsInPlace, EachControlStandsInTheBandTheColumnAndTheCardInItsOrder) {
  InPlace f;
  f.open(f.ids.solo);
  expect_in_order(f, {kModelSelect, kSettings, kReasoning, kQuickPrompt, "web_search_button"}, "input_band");
  // A separate call, so the token figure and send button are ordered between themselves; their
  // place relative to the first group is not compared.
  expect_in_order(f, {kTokens, "send_button"}, "input_band");
  EXPECT_EQ(f.ui.with_app([&](App& app) { return ix::token_monitor::token_monitor_text(f.ui.state(), f.ui.launch->started.app_state, app); }),
            "999/64k");

  f.toggle_layout();
  ASSERT_TRUE(f.ui.named("vertical_input"));
  expect_in_order(f, {kModelSelect, kSettings, kReasoning, kQuickPrompt, "web_search_button"}, "vertical_input");
  EXPECT_FALSE(f.ui.named(kTokens)) << "the column has no token figure";
  // Back to the band before the next conversation opens, since the checks below look inside
  // "input_band".
  f.toggle_layout();

  // Two threads: the thread's controls move to the pills.
  f.open(f.ids.pair);
  // A name with no bounds was not drawn, which is how absence is tested. The quick prompts and web
  // search do not belong to one thread and must remain.
  for (const char* gone : {kModelSelect, kSettings, kReasoning}) EXPECT_FALSE(f.ui.named(gone)) << gone;
  expect_in_order(f, {kQuickPrompt, "web_search_button"}, "input_band");
  for (auto id : f.ids.pair_threads) EXPECT_TRUE(f.ui.named(thread_button(id, "settings"))) << id;

  // In the card the send button stands in the same run as the other controls, so one call covers
  // the whole order.
  f.set_tab(1);
  expect_in_order(f, {kModelSelect, kSettings, kReasoning, kQuickPrompt, "web_search_button", "send_button"}, "new_conversation_card");
}

TEST(ThreadControlsInPlace, TheBarsModelSelectPicksFromTheModelList) {
  InPlace f;
  f.open(f.ids.solo);
  // By mouse: the trigger, a search, the row.
  ASSERT_TRUE(f.ui.click(kModelSelect));
  f.ui.animate(4);
  ASSERT_EQ(f.ui.overlays(), 1u) << "the list";
  f.ui.type("deepseek chat");
  // The row is computed from exactly the text just typed. Here the query has a space where the
  // model id has a hyphen, so the filter is not a plain substring test on the id.
  const std::string row = f.model_row("deepseek chat", "deepseek-chat");
  ASSERT_TRUE(f.ui.click(row));
  f.ui.animate();
  EXPECT_EQ(f.ui.overlays(), 0u);
  // The entity is checked before settle_writes() and the row after it, so a failure tells which
  // half broke: the choice itself or its write to the database.
  EXPECT_EQ(f.thread_model(f.ids.solo_thread), "deep-seek/deepseek-chat");
  f.settle_writes();
  EXPECT_EQ(f.stored("SELECT provider_id || '/' || model_id || ' ' || updated_at FROM threads WHERE id = ?", f.ids.solo_thread),
            "deep-seek/deepseek-chat 2001-01-01 00:00:00");

  // By keyboard: tab from the message box to the trigger, enter, a search,
  // down to the first row, enter. The model of another provider.
  f.tab_from_message_box(1);
  f.ui.key("enter");
  f.ui.animate(4);
  ASSERT_EQ(f.ui.overlays(), 1u) << "enter on the trigger opens the list";
  f.ui.type("qwen3");
  // The keyboard steps below rest on this: down followed by enter takes the first row, so the
  // wanted model must be row 0 for this query.
  ASSERT_EQ(f.model_row("qwen3", "qwen3-8b"), "model_row_0");
  f.ui.key("down");
  f.ui.key("enter");
  f.ui.animate();
  EXPECT_EQ(f.ui.overlays(), 0u);
  EXPECT_EQ(f.thread_model(f.ids.solo_thread), "lm-studio/qwen3-8b");
  EXPECT_EQ(f.typed(), "") << "the enter was the list's, not a send";
  f.settle_writes();
  EXPECT_EQ(f.stored("SELECT provider_id || '/' || model_id FROM threads WHERE id = ?", f.ids.solo_thread), "lm-studio/qwen3-8b");
  // Choosing a model also moves the conversation's own provider to the thread's, here to
  // lm-studio. Its date must stay as seeded, since a change of settings is not a new message.
  EXPECT_EQ(f.stored("SELECT provider_id || ' ' || updated_at FROM conversations WHERE id = ?", f.ids.solo),
            "lm-studio 2001-01-01 00:00:00");
  // The sidebar reads a preview list held in memory, apart from the conversation's row, so it is
  // checked on its own. A conversation missing from that list gives false as well.
  EXPECT_TRUE(f.ui.with_app([&](App& app) {
    for (const auto* p : loom::app::read_entity_list(app, f.ui.state().read(app).conversation_preview_vec_entity))
      if (p->id == f.ids.solo) return p->provider_id && p->provider_id->view() == "lm-studio";
    return false;
  })) << "the sidebar's icon follows";
  EXPECT_TRUE(f.chats().empty()) << "nothing was sent";
}

TEST(ThreadControlsInPlace, TheBarsReasoningButtonStepsByMouseAndKeyboard) {
  InPlace f;
  f.open(f.ids.solo);
  // quote() turns the value into an SQL literal: text comes back with its quotes, as 'ONE', and an
  // absent value as the word NULL. That keeps NULL apart from an empty string.
  const char* sql = "SELECT quote(reasoning_effort) FROM threads WHERE id = ?";
  // The test walks the full cycle: the first click gives ONE, then TWO, THREE and back to NULL.
  // Each step waits for its write, so every stop is seen in the database.
  ASSERT_TRUE(f.ui.click(kReasoning));
  f.settle_writes();
  EXPECT_EQ(f.stored(sql, f.ids.solo_thread), "'ONE'");
  f.tab_from_message_box(3);  // the model select, the settings, the reasoning
  f.ui.key("enter");
  f.settle_writes();
  EXPECT_EQ(f.stored(sql, f.ids.solo_thread), "'TWO'");
  // The focus is still on the button after enter, so space works without tabbing to it again.
  f.ui.key("space");
  f.settle_writes();
  EXPECT_EQ(f.stored(sql, f.ids.solo_thread), "'THREE'");
  f.ui.key("space");
  f.settle_writes();
  EXPECT_EQ(f.stored(sql, f.ids.solo_thread), "NULL");
  EXPECT_EQ(f.ui.overlays(), 0u);
  EXPECT_TRUE(f.chats().empty()) << "nothing was sent";
}

TEST(ThreadControlsInPlace, TheBarsQuickPromptsFillTheInputByMouseAndKeyboard) {
  InPlace f;
  f.open(f.ids.solo);
  // The expected text is looked up by name in the app's own prompts, so the test holds no copy of
  // it. An unknown name records a failure and gives "".
  auto content_of = [&](std::string_view name) {
    return f.ui.with_app([&](App& app) {
      for (const auto* p : loom::app::read_entity_list(app, f.ui.launch->started.app_state.read(app).prompts))
        if (p->name.view() == name) return std::string(p->content.view());
      ADD_FAILURE() << name;
      return std::string();
    });
  };
  ASSERT_TRUE(f.ui.click("message_text_area"));
  // Text is typed first so the check below can tell replacing from appending: had the prompt been
  // appended, the content would begin with "typed already".
  f.ui.type("typed already");
  ASSERT_TRUE(f.ui.click(kQuickPrompt));
  f.ui.animate(4);
  ASSERT_EQ(f.ui.overlays(), 1u);
  f.ui.type("Linux Terminal");
  // Down moves to the first match and enter takes it, the same steps as in the model list.
  f.ui.key("down");
  f.ui.key("enter");
  f.ui.animate();
  EXPECT_EQ(f.ui.overlays(), 0u);
  EXPECT_EQ(f.typed(), content_of("Linux Terminal")) << "the typed text replaced";

  f.tab_from_message_box(4);  // the model select, the settings, the reasoning, the quick prompts
  f.ui.key("enter");
  f.ui.animate(4);
  ASSERT_EQ(f.ui.overlays(), 1u) << "enter on the button opens the menu";
  f.ui.type("Excel Sheet");
  f.ui.key("down");
  f.ui.key("enter");
  f.ui.animate();
  EXPECT_EQ(f.typed(), content_of("Excel Sheet"));
  EXPECT_TRUE(f.chats().empty()) << "nothing was sent";
}

TEST(ThreadControlsInPlace, TheBarsSettingsButtonOpensItsThreadsDrawerByMouseAndKeyboard) {
  InPlace f;
  f.open(f.ids.solo);
  ASSERT_TRUE(f.ui.click(kSettings));
  f.ui.animate();
  ASSERT_EQ(f.ui.overlays(), 1u);
  EXPECT_TRUE(f.ui.named(kDrawerModel));
  ASSERT_TRUE(f.ui.click(et::kMessageContextBounds));
  // Overlays stack: the drawer counts 1 and the list opened from it makes 2. After the pick and
  // one escape the count must be 0.
  ASSERT_EQ(f.ui.overlays(), 2u);
  ASSERT_TRUE(f.ui.click("message_context_item_3"));
  f.ui.animate();
  f.ui.key("escape");
  f.ui.animate();
  EXPECT_EQ(f.ui.overlays(), 0u);
  f.settle_writes();
  EXPECT_EQ(f.stored("SELECT CAST(message_context_limit AS TEXT) FROM threads WHERE id = ?", f.ids.solo_thread), "3");

  f.tab_from_message_box(2);  // the model select, the settings
  f.ui.key("enter");
  f.ui.animate();
  ASSERT_EQ(f.ui.overlays(), 1u) << "enter on the button opens the drawer";
  // The drawer's model select opens its list below it and picks.
  ASSERT_TRUE(f.ui.click(kDrawerModel));
  f.ui.animate(4);
  ASSERT_EQ(f.ui.overlays(), 2u);
  f.ui.type("llama");
  ASSERT_TRUE(f.ui.click(f.model_row("llama", "llama3.2")));
  f.ui.animate();
  EXPECT_EQ(f.ui.overlays(), 1u) << "the list closed, the drawer stays";
  EXPECT_EQ(f.thread_model(f.ids.solo_thread), "ollama/llama3.2");
  f.settle_writes();
  // The limit of 3 set in the first half must outlive the change of model, so both are read in one
  // string.
  EXPECT_EQ(f.stored("SELECT provider_id || '/' || model_id || ' ' || message_context_limit FROM threads WHERE id = ?", f.ids.solo_thread),
            "ollama/llama3.2 3");
  EXPECT_EQ(f.stored("SELECT provider_id FROM conversations WHERE id = ?", f.ids.solo), "ollama");
}

// The request body the server got for a model.
xjson::Value body_for(InPlace& f, const char* model) {
  // The two threads' requests may arrive in either order, so the search goes by the body's model
  // field, not by position. Bodies that do not parse are passed over; if none matches, a failure
  // is recorded and an empty value returned.
  for (const auto& r : f.chats()) {
    auto body = xjson::parse(r.body);
    if (body.ok() && body.value().find("model") && body.value().find("model")->as_string() == model) return body.value();
  }
  ADD_FAILURE() << "no request for " << model;
  return xjson::Value();
}

TEST(ThreadControlsInPlace, APillsDrawerChangesItsThreadAndTheNextRequestAndARestartKeepsIt) {
  InPlace f;
  f.open(f.ids.pair);
  const auto chat = f.ids.pair_threads[0], reasoner = f.ids.pair_threads[1];
  ASSERT_TRUE(f.ui.click(thread_button(reasoner, "settings")));
  f.ui.animate();
  ASSERT_EQ(f.ui.overlays(), 1u) << "the thread's drawer";
  ASSERT_TRUE(f.ui.named(kDrawerModel)) << "the real drawer, not a title alone";
  // The temperature's far end by mouse; the reasoning effort by keyboard.
  {
    auto b = f.ui.named(std::string(et::kSliderBoundsPrefix) + "temperature");
    ASSERT_TRUE(b);
    // Aiming at 99.9% of the width keeps the click inside the slider: one at x = 100 and 200 wide
    // is hit at 299.8, just short of its edge at 300. The stored value must still be the full 1.0.
    f.ui.click_at(b->origin.x.value + b->size.width.value * 0.999f, b->origin.y.value + b->size.height.value / 2);
  }
  ASSERT_TRUE(f.ui.click(et::kReasoningEffortBounds));
  ASSERT_EQ(f.ui.overlays(), 2u);
  f.ui.key("down");
  f.ui.key("down");
  f.ui.key("enter");
  f.ui.animate();
  f.ui.key("escape");
  f.ui.animate();
  ASSERT_EQ(f.ui.overlays(), 0u);
  f.settle_writes();
  EXPECT_EQ(f.stored("SELECT quote(temperature) || ' ' || quote(reasoning_effort) || ' ' || updated_at FROM threads WHERE id = ?", reasoner),
            "1.0 'TWO' 2001-01-01 00:00:00");
  // The controls work on the thread whose pill was clicked, not on the conversation, so the first
  // thread must keep both values unset.
  EXPECT_EQ(f.stored("SELECT quote(temperature) || ' ' || quote(reasoning_effort) FROM threads WHERE id = ?", chat), "NULL NULL")
      << "the other thread is left alone";

  // The next message goes to both threads; the reasoner's request carries its settings.
  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("Hello");
  f.ui.key("enter");
  // Two requests alone would not be enough, because replies could still be streaming. Waiting for
  // no running task as well means the restart below does not cut one off.
  f.ui.settle([&] {
    return f.chats().size() == 2 && f.ui.with_app([&](App& app) {
      return f.ui.state().read(app).message_task_manager_entity.read(app).running_task_count() == 0;
    });
  });
  const auto sent = body_for(f, "deepseek-reasoner");
  ASSERT_TRUE(sent.find("temperature"));
  EXPECT_EQ(sent.find("temperature")->as_f64(), 2.0) << "the chat-completions scale: doubled";
  ASSERT_TRUE(sent.find("reasoning_effort"));
  // The stored name is translated for the request: TWO goes out as "medium". The card's test
  // covers ONE, which goes out as "low".
  EXPECT_EQ(sent.find("reasoning_effort")->as_string(), "medium");
  // An unset value leaves its key out of the body altogether; find() gives a null pointer for a
  // missing key.
  EXPECT_EQ(body_for(f, "deepseek-chat").find("temperature"), nullptr);

  // After the restart the thread entities are new, so the values read below must have come from
  // the database file. The ids remain valid because the file is the same.
  f.restart();
  f.open(f.ids.pair);
  f.ui.with_app([&](App& app) {
    const auto& row = f.thread(reasoner, app).row;
    // The field is optional, and an empty optional never equals 1.0, so this one line checks both
    // that it is set and its value.
    EXPECT_EQ(row.temperature, 1.0);
    ASSERT_TRUE(row.reasoning_effort);
    EXPECT_EQ(row.reasoning_effort->view(), "TWO");
    EXPECT_FALSE(f.thread(chat, app).row.temperature);
  });
}

TEST(ThreadControlsInPlace, TheCardListsTheLocalModelsAndItsChoicesBecomeTheFirstThread) {
  // Nothing is seeded, so the thread read at the end is the one this test's message creates.
  InPlace f(false);
  f.set_tab(1);
  ASSERT_TRUE(f.ui.named(kModelSelect));
  EXPECT_TRUE(f.ui.with_app([&](App& app) {
    return !f.ui.state().read(app).transient_thread_entity.read(app).settings.model_id;
  })) << "no model chosen yet";
  // Both local servers' models are offered.
  for (const auto& [query, model] : {std::pair {"llama", "llama3.2"}, std::pair {"qwen3", "qwen3-8b"}}) {
    ASSERT_TRUE(f.ui.click(kModelSelect));
    f.ui.animate(4);
    ASSERT_EQ(f.ui.overlays(), 1u);
    f.ui.type(query);
    EXPECT_TRUE(f.ui.named(f.model_row(query, model))) << model;
    // Escape leaves without a choice. Each round must end with no overlay, or the next click on
    // the trigger would meet a list that is still open.
    f.ui.key("escape");
    f.ui.animate();
    ASSERT_EQ(f.ui.overlays(), 0u);
  }
  // Choose the reasoner, so the reasoning button works.
  ASSERT_TRUE(f.ui.click(kModelSelect));
  f.ui.animate(4);
  f.ui.type("reasoner");
  ASSERT_TRUE(f.ui.click(f.model_row("reasoner", "deepseek-reasoner")));
  f.ui.animate();
  ASSERT_TRUE(f.ui.click(kReasoning));  // ONE
  ASSERT_TRUE(f.ui.click(kSettings));
  f.ui.animate();
  ASSERT_EQ(f.ui.overlays(), 1u) << "the pending thread's drawer";
  ASSERT_TRUE(f.ui.click(et::kMessageContextBounds));
  ASSERT_TRUE(f.ui.click("message_context_item_2"));
  f.ui.animate();
  ASSERT_TRUE(f.ui.click(et::kOutputTokenLimitBounds));
  // Typing 12, moving the caret to the start and adding a minus builds -12. Escape then closes the
  // drawer, and the value must have been kept by that time.
  f.ui.type("12");
  f.ui.key("home");
  f.ui.type("-");
  f.ui.key("escape");
  f.ui.animate();
  ASSERT_EQ(f.ui.overlays(), 0u);
  // The executed count is used instead of the pending one, because an empty queue could also mean
  // the writes had already run. The card's choices stay in the window's state until the message is
  // sent.
  const auto before = f.ui.with_app([&](App& app) { return rq::row_write_counts(app).executed; });
  EXPECT_EQ(before, std::uint64_t {0}) << "the card's controls write no row";

  ASSERT_TRUE(f.ui.click("message_text_area"));
  f.ui.type("First");
  f.ui.key("enter");
  // The new conversation's title request follows the reply, so the count
  // may pass one between two looks.
  f.ui.settle([&] { return !f.chats().empty(); });
  // Joining with || also guards against gaps: in SQL one NULL makes the whole string NULL, so any
  // value lost on the way to the new thread fails the comparison. The bound 0 lets the subquery
  // take the newest conversation of all.
  EXPECT_EQ(first_text(f.ui.pool(),
                       "SELECT provider_id || '/' || model_id || ' ' || reasoning_effort || ' ' || message_context_limit || ' ' || "
                       "output_token_limit FROM threads WHERE conversation_id = (SELECT max(id) FROM conversations WHERE id > ?)",
                       0),
            "deep-seek/deepseek-reasoner ONE 2 -12")
      << "a negative limit is kept as typed";
  // Index 0 is the thread's own request, since the title request comes after the reply.
  auto body = xjson::parse(f.chats().at(0).body);
  ASSERT_TRUE(body.ok());
  // The row keeps -12 while the request leaves the field out, so the limit is filtered when the
  // body is built, not when it is stored.
  EXPECT_FALSE(body.value().find("max_completion_tokens")) << "a limit below 1 sends none";
  ASSERT_TRUE(body.value().find("reasoning_effort"));
  EXPECT_EQ(body.value().find("reasoning_effort")->as_string(), "low");
}

}  // namespace thread_controls_in_place_test
