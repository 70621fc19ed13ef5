/*
 * Compares the SQL text and the bound values that the builders produce with fixed expectations; no
 * database is opened. The enums T and O serve as table and column names, and their iden_text
 * overloads give the builders the bare text to quote. Data statements leave a ? for each value and
 * carry the values in the same order, while schema statements come out as one finished string.
 */
#include "xdb/query/schema.h"
#include "xdb/query/statement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

using namespace xdb::query;

enum class T : std::uint8_t { Table, Id, Name, OwnerId };
std::string_view iden_text(T iden) {
  switch (iden) {
    case T::Table: return "things";
    case T::Id: return "id";
    case T::Name: return "name";
    case T::OwnerId: return "owner_id";
  }
  // Reached only by a value outside the enumerators; without it such a value would run off the end
  // of the function.
  return "";
}
// Used only as the target of the foreign key in SchemaStatements.
enum class O : std::uint8_t { Table, Id };
std::string_view iden_text(O iden) { return iden == O::Table ? "owners" : "id"; }

TEST(Query, DmlStatementsBindEveryValue) {
  auto insert = Query::insert().into_table(T::Table).columns({ T::Name, T::OwnerId }).values({ "a'b", 3 })
                    .returning_col(T::Id).build();
  EXPECT_EQ(insert.sql.text(), R"(INSERT INTO "things" ("name", "owner_id") VALUES (?, ?) RETURNING "id")");
  ASSERT_EQ(insert.values.size(), 2u);
  // The quote comes through unchanged: a bound value is not part of the SQL text, so it needs no
  // escaping.
  EXPECT_EQ(insert.values[0].text(), "a'b");

  auto select = Query::select()
                    .columns({ T::Id, T::Name })
                    .from(T::Table)
                    .and_where(Expr::col(T::Table, T::OwnerId).is_in({ 1, 2 }))
                    .and_where(Expr::col(T::Table, T::Name).is_not_null())
                    .order_by(T::Id, Order::Desc)
                    .limit(10)
                    .build();
  EXPECT_EQ(select.sql.text(), R"(SELECT "id", "name" FROM "things" WHERE ("things"."owner_id" IN (?, ?) AND )"
                               R"("things"."name" IS NOT NULL) ORDER BY "id" DESC LIMIT ?)");
  // Two values from the IN list and one from the limit, which is bound too; IS NOT NULL adds none.
  EXPECT_EQ(select.values.size(), 3u);

  auto update = Query::update().table(T::Table).value(T::Name, nullptr).and_where(Expr::col(T::Table, T::Id).eq(7)).build();
  EXPECT_EQ(update.sql.text(), R"(UPDATE "things" SET "name" = ? WHERE "things"."id" = ?)");
  // A null is bound like other values, so the SQL text is the same with or without one.
  EXPECT_TRUE(update.values[0].is_null());

  // A column named without its table stays unqualified, and Cond::any joins its parts with OR,
  // where repeated and_where calls join with AND.
  auto del = Query::delete_().from_table(T::Table).and_where(Cond::any({ Expr::col(T::Id).lt(3), Expr::col(T::Id).gte(9) })).build();
  EXPECT_EQ(del.sql.text(), R"(DELETE FROM "things" WHERE ("id" < ? OR "id" >= ?))");
}

// A message's whole text is saved every second while it streams: an update
// built from a temporary takes the text over, and the builder left as it
// is still builds the same statement.
TEST(Query, AnUpdateBuiltFromATemporaryMovesItsValues) {
  // The text must be long enough to live on the heap. A short string may sit inside the string
  // object, and then even a move changes the address of its characters.
  std::optional<std::string> text = std::string(1 << 16, 'x');
  const char* buffer = text->data();
  UpdateStatement update = Query::update();
  update.table(T::Table).value(T::Name, std::move(text)).and_where(Expr::col(T::Table, T::Id).eq(7));
  // The copying build has to come first, since the build from a temporary takes the text out of
  // the builder.
  const auto copied = update.build();
  EXPECT_NE(copied.values[0].text().data(), buffer);
  const auto moved = std::move(update).build();
  EXPECT_EQ(moved.values[0].text().data(), buffer);
  EXPECT_EQ(moved.sql.text(), copied.sql.text());
  ASSERT_EQ(moved.values.size(), 2u);
  EXPECT_EQ(moved.values[0].text(), copied.values[0].text());
  EXPECT_EQ(moved.values[1].integer(), 7);
}

TEST(Query, SchemaStatements) {
  auto create = Table::create()
                    .table(T::Table)
                    .if_not_exists()
                    .col(ColumnDef(T::Id).integer().not_null().primary_key().auto_increment())
                    .col(ColumnDef(T::OwnerId).integer().not_null())
                    .col(ColumnDef(T::Name).custom("datetime_text").default_current_timestamp())
                    .foreign_key(ForeignKey()
                                     .from(T::Table, T::OwnerId)
                                     .to(O::Table, O::Id)
                                     .on_delete(ForeignKeyAction::Cascade)
                                     .on_update(ForeignKeyAction::Cascade))
                    .to_string();
  // The custom type name goes in as written, without quotes, and the foreign key follows the last
  // column.
  EXPECT_EQ(create, R"(CREATE TABLE IF NOT EXISTS "things" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, )"
                    R"("owner_id" integer NOT NULL, "name" datetime_text DEFAULT CURRENT_TIMESTAMP, )"
                    R"(FOREIGN KEY ("owner_id") REFERENCES "owners" ("id") ON DELETE CASCADE ON UPDATE CASCADE ))");
  EXPECT_EQ(Table::alter().table(T::Table).add_column(ColumnDef(T::Name).boolean()).to_string(),
            R"(ALTER TABLE "things" ADD COLUMN "name" boolean)");
  EXPECT_EQ(Index::create().name("things_owner_id_idx").table(T::Table).col(T::OwnerId).to_string(),
            R"(CREATE INDEX "things_owner_id_idx" ON "things" ("owner_id"))");
  // A double quote inside a name is doubled, so it cannot end the quoted name early.
  EXPECT_EQ(quote_iden("a\"b"), "\"a\"\"b\"");
}

}  // namespace
