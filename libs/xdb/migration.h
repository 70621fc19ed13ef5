#pragma once
// Migration records: one schema step (version, description, SQL text) in the
// form the migration runner accepts, with the SHA-384 checksum of the text
// by which the runner recognises the step later.
//
//   auto record = xdb::make_migration(0, "Create conversations table", std::move(sql));

#include <cstdint>
#include <string>
#include <string_view>

#include "xdb/sqlite/migrator.h"

namespace xdb {

using MigrationRecord = sqlite::Migration;

// SHA-384 over exactly the bytes of the text.
sqlite::Checksum sql_checksum(std::string_view sql);

// `description` must live as long as the program. Cannot fail.
MigrationRecord make_migration(std::int64_t version, std::string_view description, std::string sql);

}  // namespace xdb
