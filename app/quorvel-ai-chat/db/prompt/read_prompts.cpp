#include "db/prompt/read_prompts.h"

#include "app/xhelper/row/row.h"
#include "db/prompt/iden.h"
#include "xdb/query/statement.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::db::prompt {

namespace row = app::xhelper::row;
using namespace xdb::query;

models::prompt::Prompt prompt_from_row(const xdb::sqlite::Row& r) {
  models::prompt::Prompt p;
  p.id = row::get_i64(r, PromptIden::Id);
  p.name = xstd::SharedString(row::get_string_ok(r, PromptIden::Name).value_or(""));
  p.content = xstd::SharedString(row::get_string_ok(r, PromptIden::Content).value_or(""));
  return p;
}

xstd::Result<std::vector<models::prompt::Prompt>> read_prompts(xdb::sqlite::Connection& conn) {
  XLOG_DEBUG("quorvel_ai_chat::db::prompt::read_prompts", "read_prompts");
  // NOTE: the whole library: a cap would hide the prompts past it from the
  // grid and the quick prompts, with no way to reach them.
  auto statement = Query::select()
                       .columns({ PromptIden::Id, PromptIden::Name, PromptIden::Content })
                       .from(PromptIden::Table)
                       .build();
  auto rows = TRY(conn.fetch_all(statement));
  XLOG_DEBUG("quorvel_ai_chat::db::prompt::read_prompts", "prompt_rows.len={}", rows.size());
  std::vector<models::prompt::Prompt> prompts;
  prompts.reserve(rows.size());
  for (const auto& r : rows) prompts.push_back(prompt_from_row(r));
  return prompts;
}

}  // namespace quorvel_ai_chat::db::prompt
