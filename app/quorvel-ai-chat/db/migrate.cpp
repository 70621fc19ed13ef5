/*
 * Builds the ordered list of SQL steps that make up the main database schema and hands it to the
 * migration runner. Small helpers render shared column shapes, added columns and indexes to text;
 * the create functions use them for whole tables. The position of a step in the list is its
 * version, and its text feeds its checksum, so existing steps must keep both order and wording. A
 * schema change is therefore a new step at the end.
 */
#include "db/migrate.h"

#include "db/conversation/iden.h"
#include "db/message/iden.h"
#include "db/onboarding/iden.h"
#include "db/prompt/iden.h"
#include "db/thread/iden.h"
#include "xdb/migrate.h"
#include "xdb/query/schema.h"
#include "xstd/panic.h"

namespace quorvel_ai_chat::db::migrate {

using namespace xdb::query;
using conversation::ConversationIden;
using message::MessageIden;
using onboarding::OnboardingIden;
using prompt::PromptIden;
using thread::ThreadIden;

namespace {

// The key shape shared by the tables created here. Inserts may leave the id out and let the table
// assign it, as create_prompt does, or give one, as the onboarding mark does.
ColumnDef id_column(DynIden id) { return std::move(ColumnDef(std::move(id)).integer().not_null().primary_key().auto_increment()); }

// The default applies on insert only; an UPDATE that does not name the column leaves the old time.
// SQLite refuses to add a column with this default to a table that has rows, so it belongs in
// create statements and not in add_column.
ColumnDef timestamp_column(DynIden column) {
  return std::move(ColumnDef(std::move(column)).custom("datetime_text").default_current_timestamp());
}

// The columns passed here are nullable and have no default, so rows that exist before the step
// read NULL in them. SQLite would refuse a NOT NULL column without a default.
std::string add_column(DynIden table, ColumnDef column) {
  return Table::alter().table(std::move(table)).add_column(std::move(column)).to_string();
}

// A plain index over one column, not a unique one. There is no IF NOT EXISTS, so the step counts
// on running once per database.
std::string create_index(std::string name, DynIden table, DynIden column) {
  return Index::create().name(std::move(name)).table(std::move(table)).col(std::move(column)).to_string();
}

// Holds just the columns of the first version. The pinned, temporary and web search flags come
// from later steps; adding them here would change this step's text and make those ALTER statements
// fail on a duplicate column.
std::string create_conversations() {
  return Table::create()
      .table(ConversationIden::Table)
      .if_not_exists()
      .col(id_column(ConversationIden::Id))
      .col(std::move(ColumnDef(ConversationIden::Name).string()))
      .col(std::move(ColumnDef(ConversationIden::ProviderId).string()))
      .col(timestamp_column(ConversationIden::UpdatedAt))
      .col(timestamp_column(ConversationIden::CreatedAt))
      .to_string();
}

// The cascade removes a conversation's threads with it, provided foreign keys are enforced on the
// connection. Deleting stored rows relies on this, since it deletes from the selected table alone.
std::string create_threads() {
  return Table::create()
      .table(ThreadIden::Table)
      .if_not_exists()
      .col(id_column(ThreadIden::Id))
      .col(std::move(ColumnDef(ThreadIden::ConversationId).integer().not_null()))
      .col(std::move(ColumnDef(ThreadIden::ProviderId).string()))
      .col(std::move(ColumnDef(ThreadIden::ModelId).string()))
      .col(timestamp_column(ThreadIden::UpdatedAt))
      .col(timestamp_column(ThreadIden::CreatedAt))
      .foreign_key(std::move(ForeignKey()
                                 .from(ThreadIden::Table, ThreadIden::ConversationId)
                                 .to(ConversationIden::Table, ConversationIden::Id)
                                 .on_delete(ForeignKeyAction::Cascade)
                                 .on_update(ForeignKeyAction::Cascade)))
      .to_string();
}

// Second link of the cascade: conversation, then thread, then message. Content is nullable, so a
// row can exist before its reply has any text, while thread and role are required from the start.
std::string create_messages() {
  return Table::create()
      .table(MessageIden::Table)
      .if_not_exists()
      .col(id_column(MessageIden::Id))
      .col(std::move(ColumnDef(MessageIden::ThreadId).integer().not_null()))
      .col(std::move(ColumnDef(MessageIden::Role).string().not_null()))
      .col(std::move(ColumnDef(MessageIden::Content).string()))
      .col(timestamp_column(MessageIden::UpdatedAt))
      .col(timestamp_column(MessageIden::CreatedAt))
      .foreign_key(std::move(ForeignKey()
                                 .from(MessageIden::Table, MessageIden::ThreadId)
                                 .to(ThreadIden::Table, ThreadIden::Id)
                                 .on_delete(ForeignKeyAction::Cascade)
                                 .on_update(ForeignKeyAction::Cascade)))
      .to_string();
}

std::string create_prompts() {
  return Table::create()
      .table(PromptIden::Table)
      .if_not_exists()
      .col(id_column(PromptIden::Id))
      .col(std::move(ColumnDef(PromptIden::Name).string()))
      .col(std::move(ColumnDef(PromptIden::Content).string()))
      .col(timestamp_column(PromptIden::UpdatedAt))
      .col(timestamp_column(PromptIden::CreatedAt))
      .to_string();
}

// There is no updated_at because the mark is written once and not changed afterwards.
std::string create_onboarding() {
  return Table::create()
      .table(OnboardingIden::Table)
      .if_not_exists()
      .col(id_column(OnboardingIden::Id))
      .col(timestamp_column(OnboardingIden::CreatedAt))
      .to_string();
}

// Appends the text as an SQL literal: it's becomes 'it''s'. The doubled quote is the only escape
// SQL needs here; backslashes and line breaks stand as they are. A NUL panics because SQLite stops
// reading a statement at that character.
void append_text_literal(std::string& out, std::string_view text) {
  // NOTE: the prompts are constants compiled into the program; the step's
  // checksum binds this exact text, so it cannot be a bound statement.
  if (text.find('\0') != std::string_view::npos) xstd::panic("a seeded prompt holds a NUL character");
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
}

}  // namespace

// Gives one INSERT with a group per prompt, such as ('a', 'b'), ('c', 'd'). The list must not be
// empty, since VALUES needs at least one group. Ids and timestamps are left to the table, so rows
// are numbered in list order.
std::string seeded_prompts_insert_sql(const std::vector<prompt::SeededPrompt>& prompts) {
  std::string sql = "INSERT INTO " + quote_iden(iden_text(PromptIden::Table)) + " (" +
                    quote_iden(iden_text(PromptIden::Name)) + ", " + quote_iden(iden_text(PromptIden::Content)) +
                    ") VALUES ";
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    // The separator goes before every group but the first, which leaves no trailing comma.
    if (i) sql += ", ";
    sql += '(';
    append_text_literal(sql, prompts[i].name);
    sql += ", ";
    append_text_literal(sql, prompts[i].content);
    sql += ')';
  }
  return sql;
}

// Builds the full list on each call, parsing the embedded prompts again. The same program
// therefore gives the same texts and checksums each time.
std::vector<xdb::MigrationRecord> main_db_migrations() {
  std::vector<xdb::MigrationRecord> steps;
  auto step = [&](std::string_view description, std::string sql) {
    // The version is the list size before the push: the first step gets 0, and the prompt insert,
    // with thirteen steps before it, gets 13. Inserting or removing a step in the middle would
    // renumber all that follow.
    steps.push_back(xdb::make_migration(static_cast<std::int64_t>(steps.size()), description, std::move(sql)));
  };
  // Parents come before children: threads refer to conversations, and messages to threads.
  step("Create conversations table", create_conversations());
  step("Create threads table", create_threads());
  step("Create messages table", create_messages());
  step("Create thread message context limit column",
       add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::MessageContextLimit).integer())));
  step("Create thread output token limit column",
       add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::OutputTokenLimit).integer())));
  step("Create thread temperature column", add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::Temperature).double_())));
  step("Create thread presence penalty column",
       add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::PresencePenalty).double_())));
  step("Create thread frequency penalty column",
       add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::FrequencyPenalty).double_())));
  step("Create thread top p column", add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::TopP).double_())));
  step("Create thread top k column", add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::TopK).integer())));
  // SQLite does not index a foreign key column by itself. Without this index and the next one,
  // finding the children of a deleted row would scan the whole table.
  step("Create thread conversation id index",
       create_index("threads_conversation_id_idx", ThreadIden::Table, ThreadIden::ConversationId));
  step("Create message thread id index", create_index("messages_thread_id_idx", MessageIden::Table, MessageIden::ThreadId));
  step("Create prompts table", create_prompts());
  // Has to follow the step that creates the table. Its text comes from the embedded prompts, so
  // editing even one character of them changes the checksum of this step.
  step("Insert prompts", seeded_prompts_insert_sql(prompt::seeded_prompts()));
  step("Create thread system prompt", add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::SystemPrompt).string())));
  step("Create thread reasoning effort",
       add_column(ThreadIden::Table, std::move(ColumnDef(ThreadIden::ReasoningEffort).string())));
  step("Create conversation is pinned",
       add_column(ConversationIden::Table, std::move(ColumnDef(ConversationIden::IsPinned).boolean())));
  step("Create message is pinned", add_column(MessageIden::Table, std::move(ColumnDef(MessageIden::IsPinned).boolean())));
  step("Create conversation is temporary",
       add_column(ConversationIden::Table, std::move(ColumnDef(ConversationIden::IsTemporary).boolean())));
  step("Create conversation is temporary index",
       create_index("conversations_is_temporary_idx", ConversationIden::Table, ConversationIden::IsTemporary));
  step("Create conversation is web search enabled",
       add_column(ConversationIden::Table, std::move(ColumnDef(ConversationIden::IsWebSearchEnabled).boolean())));
  // NOTE: declared boolean although it holds text; the checksum binds the declaration.
  step("Create message provider message id",
       add_column(MessageIden::Table, std::move(ColumnDef(MessageIden::ProviderMessageId).boolean())));
  step("Create message token count", add_column(MessageIden::Table, std::move(ColumnDef(MessageIden::TokenCount).integer())));
  step("Create onboarding table", create_onboarding());
  return steps;
}

// The step list is built during the call itself, before the task is returned, so malformed seeded
// prompts panic in the caller and not inside the task.
scheduler::Task<xstd::Result<void>> migrate_main_db(xdb::sqlite::PooledConnection& conn) {
  // NOTE: a new file is made in one commit (with the seeded prompts); a
  // database that has steps already still takes the rest one by one.
  return xdb::migrate(conn, main_db_migrations(), { .one_transaction_when_new = true });
}

}  // namespace quorvel_ai_chat::db::migrate
