#pragma once
// create_onboarding_conversations: writes the onboarding set into the main
// database in one transaction over one pooled connection, with the
// database's onboarding mark: every conversation, thread and message and
// the mark, or none of them. A database that holds the mark gets nothing.
//
#include <cstdint>
#include <string_view>

#include "scheduler/task.h"

#include "app/onboarding/onboarding_conversations.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::onboarding {

enum class Onboarded : std::uint8_t {
  // The set and the mark were written.
  Written,
  // Only the mark: the settings of an earlier program say the set exists.
  Marked,
  // The database held the mark already.
  AlreadyMarked,
};

// The statements inside an open transaction on `conn`.
xstd::Result<void> write_onboarding_conversations(xdb::sqlite::Connection& conn,
                                                  const std::vector<OnboardingConversation>& conversations);

// `marked_in_settings`: the settings file carries the mark that earlier
// programs kept there ("is_onboard_conversations_created" true).
scheduler::Task<xstd::Result<Onboarded>> create_onboarding_conversations(xdb::sqlite::Pool pool,
                                                                         bool marked_in_settings = false,
                                                                         std::string_view asset_host = kAssetHost);

}  // namespace quorvel_ai_chat::app::onboarding
