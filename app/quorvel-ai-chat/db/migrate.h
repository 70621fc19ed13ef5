#pragma once
// The schema steps of the main database: 23 forward-only steps, versions 0
// to 22, whose statement texts are bound byte for byte by their checksums.
// migrate_main_db brings a database to the current schema over one leased
// connection (every statement of the run goes over it).

#include <string>
#include <vector>

#include "db/prompt/seeded_prompts.h"
#include "scheduler/task.h"
#include "xdb/migration.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::migrate {

// The insert of step 13: every seeded prompt as one group of text literals,
// each single quote doubled and nothing else escaped.
std::string seeded_prompts_insert_sql(const std::vector<prompt::SeededPrompt>& prompts);

// The 23 records in version order.
std::vector<xdb::MigrationRecord> main_db_migrations();

// The run is queued on the connection's worker at once; the task yields its result.
scheduler::Task<xstd::Result<void>> migrate_main_db(xdb::sqlite::PooledConnection& conn);

}  // namespace quorvel_ai_chat::db::migrate
