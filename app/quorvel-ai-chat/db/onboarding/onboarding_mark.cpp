/*
 * Keeps a yes or no answer as the presence of one row with a fixed id. Recording looks for that
 * row first and inserts it only when it is missing.
 */
#include "db/onboarding/onboarding_mark.h"

#include "db/onboarding/iden.h"
#include "xdb/query/statement.h"

namespace quorvel_ai_chat::db::onboarding {

using namespace xdb::query;

namespace {

// The mark is this id alone; a row with another id would not count as one.
constexpr std::int64_t kMarkId = 1;

}  // namespace

xstd::Result<bool> has_onboarding_mark(xdb::sqlite::Connection& conn) {
  auto statement = Query::select()
                       .columns({OnboardingIden::Id})
                       .from(OnboardingIden::Table)
                       .and_where(Expr::col(OnboardingIden::Table, OnboardingIden::Id).eq(kMarkId))
                       .build();
  auto row = TRY(conn.fetch_optional(statement));
  return row.has_value();
}

xstd::Result<void> record_onboarding_mark(xdb::sqlite::Connection& conn) {
  // Without this check a second insert would break the primary key and fail the caller's
  // transaction.
  if (TRY(has_onboarding_mark(conn))) return xstd::ok();
  auto statement = Query::insert().into_table(OnboardingIden::Table).columns({OnboardingIden::Id}).values({kMarkId}).build();
  TRY(conn.execute(statement));
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::db::onboarding
