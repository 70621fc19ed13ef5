#pragma once
// create_onboarding_conversations: writes the onboarding set into the main
// database in one transaction over one pooled connection: every
// conversation, thread and message, or none of them.
//
#include <string_view>

#include "scheduler/task.h"

#include "app/onboarding/onboarding_conversations.h"
#include "xdb/sqlite/connection.h"
#include "xdb/sqlite/pool.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::app::onboarding {

// The statements inside an open transaction on `conn`.
xstd::Result<void> write_onboarding_conversations(xdb::sqlite::Connection& conn,
                                                  const std::vector<OnboardingConversation>& conversations);

scheduler::Task<xstd::Result<void>> create_onboarding_conversations(xdb::sqlite::Pool pool,
                                                                    std::string_view asset_host = kAssetHost);

}  // namespace quorvel_ai_chat::app::onboarding
