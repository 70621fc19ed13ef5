#pragma once
// The prompt library: read_prompts gives every row of "prompts" (in the
// table's natural order, ascending id) as Prompt values; prompt_from_row is
// its row reader, where a NULL or non-text name or content is the empty text.

#include <vector>

#include "models/prompt/prompt.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/row.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::prompt {

models::prompt::Prompt prompt_from_row(const xdb::sqlite::Row& row);

xstd::Result<std::vector<models::prompt::Prompt>> read_prompts(xdb::sqlite::Connection& conn);

}  // namespace quorvel_ai_chat::db::prompt
