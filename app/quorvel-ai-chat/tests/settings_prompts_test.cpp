// The settings window's "Prompts" tab on the real window over a real
// database file: the whole library in a virtualised grid, searched by name
// on every keystroke; prompts created, edited and deleted through the
// drawers and the dialog, the list patched without a reload and every
// store failure, forced by a trigger, logged and leaving the list as it
// was; the column widths held between 10 and 1200 px.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "settings_fixture.h"
#include "windows/settings_window/xcomponents/prompts_section/prompt_store.h"
#include "xlog/xlog.h"

namespace {

using namespace test_fixtures;

struct Stored {
  std::int64_t id;
  std::string name;
  std::string content;
};

// The library replaced by `prompts`, in that order of ids.
std::function<void(Pool&)> library(std::vector<std::pair<std::string, std::string>> prompts) {
  return [prompts](Pool& pool) {
    exec(pool, Statement(Sql("DELETE FROM prompts")));
    for (const auto& [name, content] : prompts) {
      exec(pool, Statement(Sql("INSERT INTO prompts (name, content) VALUES (?, ?)"), {Value(name), Value(content)}));
    }
  };
}

std::vector<Stored> stored(Pool pool) {
  std::vector<Stored> out;
  for (const auto& r : rows(pool, Statement(Sql("SELECT id, name, content FROM prompts ORDER BY id")))) {
    out.push_back({r.try_get_i64("id").value().value(), r.try_get_string("name").value().value_or("<null>"),
                   r.try_get_string("content").value().value_or("<null>")});
  }
  return out;
}

struct PromptsUi {
  SettingsUi s;
  explicit PromptsUi(std::function<void(Pool&)> seed, std::uint8_t variant = 0) : s(seed, variant) {
    show();
  }
  void show() {
    EXPECT_TRUE(s.ui().click("SettingsTab-Prompts"));
    s.ui().draw();
  }
  // The names of the list in list order.
  std::vector<std::string> list() {
    return s.with_app([&](App& app) {
      std::vector<std::string> out;
      for (const auto* p : loom::app::read_entity_list(app, s.app_state(app).prompts)) out.push_back(std::string(p->name.view()));
      return out;
    });
  }
  std::int64_t id_of(const std::string& name) {
    return s.with_app([&](App& app) {
      for (const auto* p : loom::app::read_entity_list(app, s.app_state(app).prompts)) {
        if (p->name.view() == name) return p->id;
      }
      return std::int64_t {-1};
    });
  }
  // The edit buttons the grid drew: the rows it rendered.
  std::size_t drawn_rows() {
    std::size_t n = 0;
    for (const auto& name : s.ui().names()) n += name.rfind("edit_prompt_", 0) == 0;
    return n;
  }
  bool row_drawn(std::int64_t id) { return s.ui().named("edit_prompt_" + std::to_string(id)).has_value(); }
  void search(const std::string& text) {
    EXPECT_TRUE(s.ui().click("prompt_search_field"));
    s.ui().type(text);
  }
};

TEST(SettingsPrompts, TheGridDrawsOnlyItsVisibleRowsOfTheWholeLibrary) {
  // More than the 1000 rows a capped read would keep.
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 1200; ++i) many.emplace_back("Prompt " + std::to_string(i), "Content " + std::to_string(i));
  PromptsUi p(library(many));
  EXPECT_EQ(p.list().size(), 1200u) << "the whole library, in ascending id";
  EXPECT_EQ(p.list().front(), "Prompt 0");
  EXPECT_EQ(p.list().back(), "Prompt 1199");
  const std::size_t drawn = p.drawn_rows();
  EXPECT_GT(drawn, 3u);
  EXPECT_LT(drawn, 40u) << "a virtualised grid draws what shows";
  EXPECT_TRUE(p.row_drawn(p.id_of("Prompt 0")));
  EXPECT_FALSE(p.row_drawn(p.id_of("Prompt 1199")));
}

TEST(SettingsPrompts, TheSearchKeepsNamesThatMatchInOrderAndNeverContents) {
  PromptsUi p(library({{"English teacher", "Correct my grammar"},
                       {"Travel guide", "English speaking places"},
                       {"Etymology helper", "Where words come from"},
                       {"Linux terminal", "Act as a shell"}}));
  const auto teacher = p.id_of("English teacher");
  const auto travel = p.id_of("Travel guide");
  const auto etymology = p.id_of("Etymology helper");
  const auto terminal = p.id_of("Linux terminal");
  for (auto id : {teacher, travel, etymology, terminal}) EXPECT_TRUE(p.row_drawn(id));
  p.search("eng");
  EXPECT_TRUE(p.row_drawn(teacher));
  EXPECT_FALSE(p.row_drawn(travel)) << "its content matches, its name does not";
  EXPECT_FALSE(p.row_drawn(terminal));
  p.s.ui().keys("backspace", 3);
  for (auto id : {teacher, travel, etymology, terminal}) EXPECT_TRUE(p.row_drawn(id)) << "cleared: every prompt again";
  p.search("ehlp");  // in order, with letters between
  EXPECT_TRUE(p.row_drawn(etymology));
  EXPECT_FALSE(p.row_drawn(teacher));
  // Another tab and back: the whole list, no search.
  EXPECT_TRUE(p.s.ui().click("SettingsTab-General"));
  p.show();
  for (auto id : {teacher, travel, etymology, terminal}) EXPECT_TRUE(p.row_drawn(id));
}

TEST(SettingsPrompts, CreateEditAndDeletePatchTheListAndTheTable) {
  PromptsUi p(library({{"First", "one"}, {"Second", "two\nlines"}, {"Third", "three"}}));
  auto pool = p.s.chat.pool();
  // Create: the new prompt comes first.
  ASSERT_TRUE(p.s.ui().click("new_prompt_button"));
  p.s.ui().animate(4);
  ASSERT_EQ(p.s.ui().overlays(), 1u);
  ASSERT_TRUE(p.s.ui().click("prompt_name_field"));
  p.s.ui().type("Fourth");
  ASSERT_TRUE(p.s.ui().click("prompt_content_field"));
  p.s.ui().type("four");
  ASSERT_TRUE(p.s.ui().click("prompt_submit"));
  p.s.ui().animate();
  EXPECT_EQ(p.s.ui().overlays(), 0u) << "closed at once";
  p.s.settle([&] { return p.list().size() == 4; });
  EXPECT_EQ(p.list(), (std::vector<std::string> {"Fourth", "First", "Second", "Third"}));
  EXPECT_TRUE(p.row_drawn(p.id_of("Fourth")));
  ASSERT_EQ(stored(pool).size(), 4u);
  EXPECT_EQ(stored(pool).back().name, "Fourth");
  EXPECT_EQ(stored(pool).back().content, "four");

  // An empty form opened again after a cancel stores an empty prompt.
  ASSERT_TRUE(p.s.ui().click("new_prompt_button"));
  p.s.ui().animate(4);
  ASSERT_TRUE(p.s.ui().click("prompt_name_field"));
  p.s.ui().type("typed then cancelled");
  ASSERT_TRUE(p.s.ui().click("cancel_button"));
  p.s.ui().animate();
  ASSERT_TRUE(p.s.ui().click("new_prompt_button"));
  p.s.ui().animate(4);
  ASSERT_TRUE(p.s.ui().click("prompt_submit"));
  p.s.ui().animate();
  p.s.settle([&] { return stored(pool).size() == 5; });
  EXPECT_EQ(stored(pool).back().name, "");
  EXPECT_EQ(stored(pool).back().content, "");

  // Edit: the whole content shows, Save writes the new name, the
  // timestamps stay.
  const auto second = p.id_of("Second");
  const auto stamps = [&] {
    auto r = rows(pool, Statement(Sql("SELECT created_at || updated_at AS t FROM prompts WHERE id = ?"), {Value(second)}));
    return r.at(0).try_get_string("t").value().value_or("");
  };
  const std::string before = stamps();
  ASSERT_TRUE(p.s.ui().click("edit_prompt_" + std::to_string(second)));
  p.s.ui().animate();
  ASSERT_TRUE(p.s.ui().click("prompt_name_field"));
  p.s.ui().key("end");
  p.s.ui().type(" edited");
  ASSERT_TRUE(p.s.ui().click("prompt_submit"));
  p.s.ui().animate();
  p.s.settle([&] {
    auto all = stored(pool);
    return std::any_of(all.begin(), all.end(), [](const Stored& s) { return s.name == "Second edited"; });
  });
  for (const auto& row : stored(pool)) {
    if (row.id == second) {
      EXPECT_EQ(row.content, "two\nlines") << "the content kept whole";
    }
  }
  EXPECT_EQ(stamps(), before);
  p.s.settle([&] { return p.id_of("Second edited") == second; });

  // Delete: Cancel keeps it, Delete removes it from the table and the list.
  const auto third = p.id_of("Third");
  ASSERT_TRUE(p.s.ui().click("delete_prompt_" + std::to_string(third)));
  p.s.ui().animate();
  ASSERT_TRUE(p.s.ui().click("cancel_button"));
  p.s.ui().animate();
  EXPECT_EQ(p.s.ui().overlays(), 0u);
  EXPECT_EQ(stored(pool).size(), 5u);
  ASSERT_TRUE(p.s.ui().click("delete_prompt_" + std::to_string(third)));
  p.s.ui().animate();
  auto cancel = p.s.ui().named("cancel_button");
  ASSERT_TRUE(cancel);
  p.s.ui().click_at(cancel->origin.x.value + cancel->size.width.value + 30, cancel->origin.y.value + cancel->size.height.value / 2);
  p.s.ui().animate();
  EXPECT_EQ(p.s.ui().overlays(), 0u);
  p.s.settle([&] { return p.id_of("Third") == -1; });
  EXPECT_EQ(stored(pool).size(), 4u);
  EXPECT_FALSE(p.row_drawn(third));

  // A fresh window reads the table again: ascending ids.
  p.s.reopen();
  p.show();
  p.s.settle([&] { return p.list().size() == 4 && p.list().front() == "First"; });
  EXPECT_EQ(p.list(), (std::vector<std::string> {"First", "Second edited", "Fourth", ""}));
}

TEST(SettingsPrompts, EachStoreFailureIsLoggedAndLeavesTheList) {
  struct Case {
    const char* trigger;
    std::function<void(PromptsUi&)> act;
  };
  const Case cases[] = {
      {"CREATE TRIGGER refuse BEFORE INSERT ON prompts BEGIN SELECT RAISE(ABORT, 'refused'); END",
       [](PromptsUi& p) {
         ASSERT_TRUE(p.s.ui().click("new_prompt_button"));
         p.s.ui().animate();
         ASSERT_TRUE(p.s.ui().click("prompt_name_field"));
         p.s.ui().type("Refused");
         ASSERT_TRUE(p.s.ui().click("prompt_submit"));
       }},
      {"CREATE TRIGGER refuse BEFORE UPDATE ON prompts BEGIN SELECT RAISE(ABORT, 'refused'); END",
       [](PromptsUi& p) {
         ASSERT_TRUE(p.s.ui().click("edit_prompt_" + std::to_string(p.id_of("Kept"))));
         p.s.ui().animate();
         ASSERT_TRUE(p.s.ui().click("prompt_name_field"));
         p.s.ui().type("!");
         ASSERT_TRUE(p.s.ui().click("prompt_submit"));
       }},
      {"CREATE TRIGGER refuse BEFORE DELETE ON prompts BEGIN SELECT RAISE(ABORT, 'refused'); END",
       [](PromptsUi& p) {
         ASSERT_TRUE(p.s.ui().click("delete_prompt_" + std::to_string(p.id_of("Kept"))));
         p.s.ui().animate();
         auto cancel = p.s.ui().named("cancel_button");
         ASSERT_TRUE(cancel);
         p.s.ui().click_at(cancel->origin.x.value + cancel->size.width.value + 30,
                           cancel->origin.y.value + cancel->size.height.value / 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    PromptsUi p(library({{"Kept", "as it was"}}));
    auto pool = p.s.chat.pool();
    exec(pool, Statement(Sql::program_text(c.trigger)));
    xlog::ScopedCapture capture;
    c.act(p);
    p.s.ui().animate();
    p.s.settle([&] {
      for (const auto& r : capture.records()) {
        if (r.level == xlog::scale_level(xlog::Level::Error) && r.message.find("refused") != std::string::npos) return true;
      }
      return false;
    });
    EXPECT_EQ(p.list(), std::vector<std::string> {"Kept"});
    ASSERT_EQ(stored(pool).size(), 1u);
    EXPECT_EQ(stored(pool)[0].name, "Kept");
  }
}

// The widths a resize drag gave the grid's columns, from its debug lines.
std::vector<float> new_widths(const xlog::ScopedCapture& capture) {
  std::vector<float> out;
  for (const auto& r : capture.records()) {
    if (r.message.rfind("new_column_width=", 0) == 0) out.push_back(std::stof(r.message.substr(17)));
  }
  return out;
}

TEST(SettingsPrompts, ADraggedColumnStaysBetween10And1200Px) {
  struct Step {
    float to;  // from the name column's head
    std::optional<float> expected;
  };
  // Narrower than 10 px stops at 10; within the bounds the width follows
  // the pointer (3 px short of it); a far drag to the right stops at 1200.
  for (const Step& step : {Step {-40, 10.0f}, Step {200, 197.0f}, Step {2000, 1200.0f}}) {
    SCOPED_TRACE(step.to);
    PromptsUi p(library({{"Alpha", "a"}, {"Beta", "b"}}));
    auto grid = p.s.ui().named("prompt_grid");
    ASSERT_TRUE(grid);
    const float head_y = grid->origin.y.value + 16;
    // The name column's head starts past the frame and the 50 px index
    // column; its handle lies 3 to 6 px in from the 100 px column's edge.
    const float head_x = grid->origin.x.value + 1 + 50;
    xlog::ScopedCapture capture;
    p.s.ui().drag(head_x + 100 - 4.5f, head_y, head_x + step.to, head_y);
    auto widths = new_widths(capture);
    ASSERT_FALSE(widths.empty()) << "the drag resized nothing";
    EXPECT_EQ(widths.back(), *step.expected);
    for (float w : widths) {
      EXPECT_GE(w, 10.0f);
      EXPECT_LE(w, 1200.0f);
    }
  }
}

TEST(SettingsPrompts, ARowsCellsAreTheIdsLow32BitsTheNameTheContentAndNone) {
  namespace hg = headless::components::data_grid;
  namespace ps = quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section;
  const ps::PromptRow row {(std::int64_t {1} << 32) + 7, xstd::SharedString("Name"), xstd::SharedString("Body\nmore")};
  EXPECT_EQ(row.cell(0), std::optional<hg::CellValue>(std::int32_t {7}));
  EXPECT_EQ(row.cell(1), std::optional<hg::CellValue>(xstd::SharedString("Name")));
  EXPECT_EQ(row.cell(2), std::optional<hg::CellValue>(xstd::SharedString("Body\nmore")));
  EXPECT_EQ(row.cell(3), std::nullopt);
}

}  // namespace
