#pragma once
// update_thread_provider_id_model_id: sets only "provider_id" and
// "model_id" of the thread with the id ("updated_at" untouched).

#include <cstdint>
#include <string_view>

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::thread {

xstd::Result<void> update_thread_provider_id_model_id(xdb::sqlite::Connection& conn, std::int64_t thread_id,
                                                      std::string_view provider_id, std::string_view model_id);

}  // namespace quorvel_ai_chat::db::thread
