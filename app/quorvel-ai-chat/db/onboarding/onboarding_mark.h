#pragma once
// The onboarding mark: whether the example conversations were written into
// this database. It lives beside them, so a settings file that is lost or
// reset never brings a second set.

#include "xdb/sqlite/connection.h"
#include "xstd/result.h"

namespace quorvel_ai_chat::db::onboarding {

xstd::Result<bool> has_onboarding_mark(xdb::sqlite::Connection& conn);
// Inside the transaction that wrote them (or on its own for a mark an
// earlier program kept in its settings); a second call adds nothing.
xstd::Result<void> record_onboarding_mark(xdb::sqlite::Connection& conn);

}  // namespace quorvel_ai_chat::db::onboarding
