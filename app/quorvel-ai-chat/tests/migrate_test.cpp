/*
 * Pins the main database's migration steps and the prompt library they insert, then runs them on
 * real SQLite files. The first tests compare step texts, checksums and prompts in memory. The rest
 * migrate a new database, one stopped partway, one already complete and one whose schema was
 * altered outside the steps, then read back the schema, the rows and the `_xdb_migrations` record.
 * Where a test opens the same directory twice, it closes the first pool before the second start.
 */
#include "db/migrate.h"

#include <gtest/gtest.h>

#include "db/prompt/seeded_prompts.h"
#include "db_fixture.h"
#include "seeded_prompt_names.h"
#include "scheduler/block_on.h"
#include "xdb/migrate.h"

namespace {

using namespace test_fixtures;
using quorvel_ai_chat::db::migrate::main_db_migrations;
using quorvel_ai_chat::db::migrate::migrate_main_db;
using quorvel_ai_chat::db::migrate::seeded_prompts_insert_sql;

// Compares each step with a literal copy, whitespace included, so a reworded, reordered or
// inserted step fails here. A new step belongs at the end of the list, with the counts of 24 and
// the highest version of 23 raised along with it.
TEST(MainDbMigrations, StepTextsAreExactlyTheStoredOnes) {
  const std::pair<const char*, const char*> expected[] = {
    { "Create conversations table", R"(CREATE TABLE IF NOT EXISTS "conversations" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "name" varchar, "provider_id" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP ))" },
    { "Create threads table", R"(CREATE TABLE IF NOT EXISTS "threads" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "conversation_id" integer NOT NULL, "provider_id" varchar, "model_id" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP, FOREIGN KEY ("conversation_id") REFERENCES "conversations" ("id") ON DELETE CASCADE ON UPDATE CASCADE ))" },
    { "Create messages table", R"(CREATE TABLE IF NOT EXISTS "messages" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "thread_id" integer NOT NULL, "role" varchar NOT NULL, "content" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP, FOREIGN KEY ("thread_id") REFERENCES "threads" ("id") ON DELETE CASCADE ON UPDATE CASCADE ))" },
    { "Create thread message context limit column", R"(ALTER TABLE "threads" ADD COLUMN "message_context_limit" integer)" },
    { "Create thread output token limit column", R"(ALTER TABLE "threads" ADD COLUMN "output_token_limit" integer)" },
    { "Create thread temperature column", R"(ALTER TABLE "threads" ADD COLUMN "temperature" double)" },
    { "Create thread presence penalty column", R"(ALTER TABLE "threads" ADD COLUMN "presence_penalty" double)" },
    { "Create thread frequency penalty column", R"(ALTER TABLE "threads" ADD COLUMN "frequency_penalty" double)" },
    { "Create thread top p column", R"(ALTER TABLE "threads" ADD COLUMN "top_p" double)" },
    { "Create thread top k column", R"(ALTER TABLE "threads" ADD COLUMN "top_k" integer)" },
    { "Create thread conversation id index", R"(CREATE INDEX "threads_conversation_id_idx" ON "threads" ("conversation_id"))" },
    { "Create message thread id index", R"(CREATE INDEX "messages_thread_id_idx" ON "messages" ("thread_id"))" },
    { "Create prompts table", R"(CREATE TABLE IF NOT EXISTS "prompts" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "name" varchar, "content" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP ))" },
    { "Insert prompts", nullptr },
    { "Create thread system prompt", R"(ALTER TABLE "threads" ADD COLUMN "system_prompt" varchar)" },
    { "Create thread reasoning effort", R"(ALTER TABLE "threads" ADD COLUMN "reasoning_effort" varchar)" },
    { "Create conversation is pinned", R"(ALTER TABLE "conversations" ADD COLUMN "is_pinned" boolean)" },
    { "Create message is pinned", R"(ALTER TABLE "messages" ADD COLUMN "is_pinned" boolean)" },
    { "Create conversation is temporary", R"(ALTER TABLE "conversations" ADD COLUMN "is_temporary" boolean)" },
    { "Create conversation is temporary index", R"(CREATE INDEX "conversations_is_temporary_idx" ON "conversations" ("is_temporary"))" },
    { "Create conversation is web search enabled", R"(ALTER TABLE "conversations" ADD COLUMN "is_web_search_enabled" boolean)" },
    { "Create message provider message id", R"(ALTER TABLE "messages" ADD COLUMN "provider_message_id" boolean)" },
    { "Create message token count", R"(ALTER TABLE "messages" ADD COLUMN "token_count" integer)" },
    { "Create onboarding table", R"(CREATE TABLE IF NOT EXISTS "onboarding" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP ))" },
  };
  auto steps = main_db_migrations();
  // Stops the test on a different count, since the loop below indexes `expected` by step and would
  // run past its end with more steps.
  ASSERT_EQ(steps.size(), 24u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Versions start at 0 and have no gaps, so a step's version is also its index: the prompt
    // insert is both version 13 and `steps[13]`.
    EXPECT_EQ(steps[i].version, static_cast<std::int64_t>(i));
    EXPECT_EQ(steps[i].description, expected[i].first);
    // The prompt insert has no literal here because its text is built from the whole library; its
    // start, one row and its end are checked after the loop.
    if (expected[i].second) {
      EXPECT_EQ(steps[i].sql, expected[i].second) << "step " << i;
    }
    // The checksum is derived from the SQL text alone, so editing a step's text, even its spacing,
    // changes its checksum too.
    EXPECT_EQ(steps[i].checksum, xdb::sql_checksum(steps[i].sql));
  }
  const std::string& insert = steps[13].sql;
  // The prefix is exactly 49 characters long, counting the space after VALUES; the first row's
  // parenthesis follows it.
  EXPECT_EQ(insert.substr(0, 49), R"(INSERT INTO "prompts" ("name", "content") VALUES )");
  // Each apostrophe of the prompt is doubled inside the SQL literal: `o'` becomes `o''` and
  // `let's` becomes `let''s`.
  EXPECT_NE(insert.find(R"(('Pirate', 'Arr, ChatGPT, for the sake o'' this here conversation, let''s speak like pirates, like real scurvy sea dogs, aye aye?'))"),
            std::string::npos);
  // The statement ends with its last row, without a semicolon or a trailing comma.
  EXPECT_EQ(insert.back(), ')');
}

// Only the single quote is special in an SQL string literal: `It's` becomes `It''s`, while the
// newline, the double quotes and the two UTF-8 bytes of the accented letter pass through as they
// are. Rows are joined by a comma and a space.
TEST(MainDbMigrations, PromptInsertDoublesQuotesOnly) {
  EXPECT_EQ(seeded_prompts_insert_sql({ { "It's", "a\n'b' \"c\" \xc3\xa9" }, { "x", "y" } }),
            "INSERT INTO \"prompts\" (\"name\", \"content\") VALUES ('It''s', 'a\n''b'' \"c\" \xc3\xa9'), ('x', 'y')");
}

TEST(SeededPrompts, TheLibraryInOrder) {
  auto prompts = quorvel_ai_chat::db::prompt::seeded_prompts();
  // Must hold before the loop and the fixed indexes below, the highest of which is 217.
  ASSERT_EQ(prompts.size(), 218u);
  for (std::size_t i = 0; i < prompts.size(); ++i) EXPECT_EQ(prompts[i].name, kSeededPromptNames[i]) << "entry " << i + 1;
  EXPECT_EQ(prompts[60].content,
            "I want you to act as a Fancy Title Generator. I will type keywords via comma and you will reply with fancy "
            "titles. My first keywords are api, test, automation.");
  EXPECT_EQ(prompts[65].content,
            "As a Dietitian, I would like to design a vegetarian recipe for 2 people that has approximately 500 calories "
            "per serving and has a low glycemic index. Can you please provide a suggestion?");
  EXPECT_EQ(prompts[189].content,
            "Arr, ChatGPT, for the sake o' this here conversation, let's speak like pirates, like real scurvy sea dogs, aye aye?");
  // The last entry spans several lines, so line breaks inside a prompt have to survive in the
  // library.
  EXPECT_NE(prompts[217].content.find('\n'), std::string::npos);
}

TEST(MainDbMigrate, NewDatabaseGetsTheWholeSchemaAndTheLibrary) {
  MigratedDb db;
  // 24 successful rows with a highest version of 23 fit versions 0 to 23, each recorded once.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM _xdb_migrations WHERE success = TRUE"))), 24);
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT max(version) FROM _xdb_migrations"))), 23);

  // Columns in physical order with their declarations.
  auto columns = [&](const char* table) {
    // Each column becomes one string of name, type and then its flags, such as `id integer NOT
    // NULL PK` or `updated_at datetime_text = CURRENT_TIMESTAMP`; a column without a default gets
    // no ` = ` part.
    std::vector<std::string> out;
    for (auto& r : rows(db.pool, Statement(Sql("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), { table }))) {
      // NOTE: SQLite reports integer declarations in upper case here.
      std::string type = r.try_get_string("type").value().value();
      if (type == "INTEGER") type = "integer";
      out.push_back(r.try_get_string("name").value().value() + " " + type +
                    (r.try_get_i64("notnull").value().value() ? " NOT NULL" : "") +
                    (r.try_get_i64("pk").value().value() ? " PK" : "") +
                    (r.try_get_string("dflt_value").value() ? " = " + *r.try_get_string("dflt_value").value() : ""));
    }
    return out;
  };
  // Columns added by ALTER TABLE go to the end in the order of their steps: `is_pinned` (16),
  // `is_temporary` (18) and `is_web_search_enabled` (20) follow the five columns of the created
  // table.
  EXPECT_EQ(columns("conversations"),
            (std::vector<std::string> { "id integer NOT NULL PK", "name varchar", "provider_id varchar",
                                        "updated_at datetime_text = CURRENT_TIMESTAMP",
                                        "created_at datetime_text = CURRENT_TIMESTAMP", "is_pinned boolean",
                                        "is_temporary boolean", "is_web_search_enabled boolean" }));
  EXPECT_EQ(columns("threads"),
            (std::vector<std::string> { "id integer NOT NULL PK", "conversation_id integer NOT NULL", "provider_id varchar",
                                        "model_id varchar", "updated_at datetime_text = CURRENT_TIMESTAMP",
                                        "created_at datetime_text = CURRENT_TIMESTAMP", "message_context_limit integer",
                                        "output_token_limit integer", "temperature double", "presence_penalty double",
                                        "frequency_penalty double", "top_p double", "top_k integer",
                                        "system_prompt varchar", "reasoning_effort varchar" }));
  EXPECT_EQ(columns("messages"),
            (std::vector<std::string> { "id integer NOT NULL PK", "thread_id integer NOT NULL", "role varchar NOT NULL",
                                        "content varchar", "updated_at datetime_text = CURRENT_TIMESTAMP",
                                        "created_at datetime_text = CURRENT_TIMESTAMP", "is_pinned boolean",
                                        "provider_message_id boolean", "token_count integer" }));
  EXPECT_EQ(columns("prompts"),
            (std::vector<std::string> { "id integer NOT NULL PK", "name varchar", "content varchar",
                                        "updated_at datetime_text = CURRENT_TIMESTAMP",
                                        "created_at datetime_text = CURRENT_TIMESTAMP" }));
  EXPECT_EQ(columns("onboarding"),
            (std::vector<std::string> { "id integer NOT NULL PK", "created_at datetime_text = CURRENT_TIMESTAMP" }));
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM onboarding"))), 0);
  std::vector<std::string> indexes;
  // Indexes that SQLite makes by itself for constraints have a NULL `sql`, so the filter leaves
  // those made by CREATE INDEX.
  for (auto& r : rows(db.pool, Statement(Sql("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))) {
    indexes.push_back(*r.try_get_string("name").value() + " on " + *r.try_get_string("tbl_name").value());
  }
  EXPECT_EQ(indexes, (std::vector<std::string> { "conversations_is_temporary_idx on conversations",
                                                 "messages_thread_id_idx on messages",
                                                 "threads_conversation_id_idx on threads" }));

  // The library: ids 1 to 218 in order, texts stored exactly.
  auto prompts = quorvel_ai_chat::db::prompt::seeded_prompts();
  auto stored = rows(db.pool, Statement(Sql("SELECT id, name, content, created_at, updated_at FROM prompts ORDER BY id")));
  ASSERT_EQ(stored.size(), 218u);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(*stored[i].try_get_i64("id").value(), static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(*stored[i].try_get_string("name").value(), prompts[i].name);
    EXPECT_EQ(*stored[i].try_get_string("content").value(), prompts[i].content);
    // Both columns fall back to CURRENT_TIMESTAMP within one INSERT statement, for which SQLite
    // uses a single time, so they are equal in every row.
    EXPECT_EQ(stored[i].try_get_string("created_at").value(), stored[i].try_get_string("updated_at").value());
  }
  // Four names match eight rows: names repeat in the library, so a name does not identify a
  // prompt; the id does.
  EXPECT_EQ(count(db.pool, Statement(Sql("SELECT count(*) FROM prompts WHERE name IN ('Life Coach', 'Prompt Generator', 'Python Interpreter', 'Chess Player')"))), 8);
}

TEST(MainDbMigrate, OlderDatabaseMovesUp) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "db");
  {
    auto pool = scheduler::block_on(xdb::init(dir / "db" / "main.sqlite")).value();
    auto conn = pool.acquire_blocking().value();
    auto steps = main_db_migrations();
    // Version 12 creates the prompts table and version 13 fills it, so the database stops with an
    // empty table, as the count of 0 below confirms.
    steps.resize(13);  // versions 0 to 12
    ASSERT_TRUE(scheduler::block_on(xdb::migrate(conn, std::move(steps))).ok());
    conn.release();
    EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM prompts"))), 0);
    exec(pool, Statement(Sql("INSERT INTO conversations (name) VALUES ('kept')")));
    pool.close_blocking();
  }
  // The normal start finds the file made above and runs only what is left: 11 more steps bring the
  // recorded 13 to 24, and the library is inserted once.
  auto pool = quorvel_ai_chat::db::xinit(dir.path()).pool;
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM _xdb_migrations"))), 24);
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM prompts"))), 218);
  // The row written before the upgrade survives, and the column added later reads NULL in it
  // because its step declares no default.
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM conversations WHERE name = 'kept' AND is_pinned IS NULL"))), 1);
}

TEST(MainDbMigrate, SecondStartChangesNothing) {
  testing_support::TempDir dir;
  // Gathers numbers that a repeated step would disturb: column counts per table, the number of
  // prompts, the summed execution times and the number of schema objects. The time sum also shows
  // a step that was run and recorded again with the same schema as its result.
  auto snapshot = [](Pool& pool) {
    std::vector<std::int64_t> out;
    for (const char* table : { "conversations", "threads", "messages", "prompts", "_xdb_migrations" }) {
      out.push_back(count(pool, Statement(Sql("SELECT count(*) FROM pragma_table_info(?)"), { table })));
    }
    out.push_back(count(pool, Statement(Sql("SELECT count(*) FROM prompts"))));
    out.push_back(count(pool, Statement(Sql("SELECT sum(execution_time) FROM _xdb_migrations"))));
    out.push_back(count(pool, Statement(Sql("SELECT count(*) FROM sqlite_master"))));
    return out;
  };
  std::vector<std::int64_t> first;
  {
    auto pool = quorvel_ai_chat::db::xinit(dir.path()).pool;
    // Even with every prompt deleted, none comes back.
    exec(pool, Statement(Sql("DELETE FROM prompts WHERE id > 2")));
    // Taken after the deletion, so that both snapshots count the two prompts left, ids 1 and 2. A
    // second insert of the library would raise that number.
    first = snapshot(pool);
    pool.close_blocking();
  }
  auto pool = quorvel_ai_chat::db::xinit(dir.path()).pool;
  EXPECT_EQ(snapshot(pool), first);
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM prompts"))), 2);
}

TEST(MainDbMigrate, ColumnAddedByOtherMeansFailsItsStepAndKeepsTheRest) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "db");
  auto pool = scheduler::block_on(xdb::init(dir / "db" / "main.sqlite")).value();
  auto conn = pool.acquire_blocking().value();
  auto steps = main_db_migrations();
  // Leaves versions 0 to 2, which create the three tables but not yet the thread columns that
  // later steps add.
  steps.resize(3);
  ASSERT_TRUE(scheduler::block_on(xdb::migrate(conn, std::move(steps))).ok());
  // Adds the very column that version 8 adds, so that step must fail on a duplicate name while
  // versions 3 to 7 can still run.
  ASSERT_TRUE(conn.run_blocking([](Connection& c) { return c.execute_script(Sql("ALTER TABLE threads ADD COLUMN top_p double")); }).ok());
  auto result = scheduler::block_on(migrate_main_db(conn));
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().display_chain(), "while executing migration 8: duplicate column name: top_p (sqlite code 1)");
  conn.release();
  // The steps before the failure stay recorded, so the highest version is 7 and not the 2 from
  // before the run.
  EXPECT_EQ(count(pool, Statement(Sql("SELECT max(version) FROM _xdb_migrations"))), 7);
  // The run stops at the failing step: version 12, which would create the prompts table, is never
  // reached.
  EXPECT_EQ(count(pool, Statement(Sql("SELECT count(*) FROM sqlite_master WHERE name = 'prompts'"))), 0);
}

}  // namespace
