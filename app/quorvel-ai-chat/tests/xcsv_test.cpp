/*
 * Checks the prompt CSV parser as a pure function from text to records or an error. One table
 * covers accepted input, and a second test pins the exact messages for input that is refused.
 */
#include "db/prompt/xcsv.h"

#include <gtest/gtest.h>

namespace {

using quorvel_ai_chat::db::prompt::xcsv::parse;
using quorvel_ai_chat::db::prompt::xcsv::Record;

TEST(Xcsv, QuotingRules) {
  struct Case {
    const char* text;
    std::vector<Record> records;
  };
  // A final line break adds no record, yet a trailing comma adds an empty field. Empty text gives
  // no records, while a quoted empty string gives one record with one empty field.
  const Case cases[] = {
    { "a,b\n", { { "a", "b" } } },
    { "a,b", { { "a", "b" } } },
    { "a,b\r\nc,d\r\n", { { "a", "b" }, { "c", "d" } } },
    { "\"x, y\",\"say \"\"hi\"\"\"\n", { { "x, y", "say \"hi\"" } } },
    { "\"line one\nline two\",z\n", { { "line one\nline two", "z" } } },
    { "a,\n", { { "a", "" } } },
    { "a,", { { "a", "" } } },
    { "\"\"", { { "" } } },
    { "\xEF\xBB\xBFname,content\n", { { "name", "content" } } },
    { "a\rb,c\n", { { "a\rb", "c" } } },
    { "", {} },
  };
  for (const auto& c : cases) {
    auto records = parse(c.text);
    ASSERT_TRUE(records.ok()) << c.text << ": " << records.error().message();
    EXPECT_EQ(*records, c.records) << c.text;
  }
}

TEST(Xcsv, MalformedInputIsAnError) {
  // The line named is where the quote opened, not where the text ran out.
  EXPECT_EQ(parse("a,\"open\nb\n").error().message(), "unterminated quoted field opened on line 1");
  EXPECT_EQ(parse("ok\n\"x\"y,z\n").error().message(), "unexpected character after a closing quote on line 2");
  EXPECT_EQ(parse("a\"b,c\n").error().message(), "quote inside an unquoted field on line 1");
}

}  // namespace
