#include "db/main_db.h"

namespace quorvel_ai_chat::db::main_db {

std::filesystem::path main_db_path(const std::filesystem::path& data_dir) { return data_dir / "db" / "main.sqlite"; }

}  // namespace quorvel_ai_chat::db::main_db
