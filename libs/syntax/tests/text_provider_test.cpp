#include "syntax/text_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rope/rope.h"
#include "syntax/query_predicates.h"
#include "syntax/syntax_parser.h"
#include "syntax/syntax_record.h"

namespace {

using syntax::RopeSlice;
using syntax::RopeTextProvider;

// A JSON array of three strings, 2 chunks long, whose second string
// "needle" the chunks' boundary cuts.
std::string needle_json() {
  const std::size_t k = rope::Rope::kMaxChunk;
  std::string json = "[\"" + std::string(k - 8, 'x') + "\", \"needle\", \"";
  json += std::string(2 * k - json.size() - 2, 'y') + "\"]";
  return json;
}

std::vector<std::string> chunks_of(const RopeTextProvider& provider, TSNode node) {
  std::vector<std::string> out;
  auto chunks = provider.chunks(node);
  while (auto piece = chunks.next()) out.emplace_back(*piece);
  return out;
}

// Reads the whole input as tree-sitter would: from offset 0, each read at
// the end of the one before.
std::vector<std::string> reads(RopeSlice slice, std::uint32_t from = 0) {
  std::vector<std::string> out;
  for (std::uint32_t at = from;;) {
    std::uint32_t length = 99;
    const char* bytes = syntax::read_rope_chunk_at(&slice, at, TSPoint {7, 7}, &length);
    EXPECT_NE(bytes, nullptr);
    if (length == 0) break;
    out.emplace_back(bytes, length);
    at += length;
  }
  return out;
}

TEST(RopeInput, ReadsTheRestOfEachChunkInPlace) {
  const std::size_t k = rope::Rope::kMaxChunk;
  const rope::Rope rope(std::string(k, 'a') + std::string(k, 'b'));
  ASSERT_EQ(rope.chunk_count(), 2u);
  const RopeSlice all {&rope, 0, rope.size()};
  EXPECT_EQ(reads(all), (std::vector<std::string> {std::string(k, 'a'), std::string(k, 'b')}));
  // A read inside a chunk gives only its rest; the next one the next chunk.
  EXPECT_EQ(reads(all, static_cast<std::uint32_t>(k - 24)), (std::vector<std::string> {std::string(24, 'a'), std::string(k, 'b')}));
  // The bytes are the rope's own.
  std::uint32_t length = 0;
  RopeSlice payload = all;
  EXPECT_EQ(syntax::read_rope_chunk_at(&payload, 5, {}, &length), rope.chunk_containing(0).text.data() + 5);
  // A slice starts and stops inside chunks.
  EXPECT_EQ(reads(all.sub(k - 4, k + 6)), (std::vector<std::string> {"aaaa", "bbbbbb"}));
  // At and past the end: nothing, which ends the parse.
  EXPECT_TRUE(reads(all, static_cast<std::uint32_t>(rope.size())).empty());
  EXPECT_TRUE(reads(all, static_cast<std::uint32_t>(rope.size()) + 40).empty());
}

TEST(RopeInput, AnEmptyBlockReadsNothing) {
  const rope::Rope empty;
  EXPECT_TRUE(reads({&empty, 0, 0}).empty());
  const syntax::SyntaxRecord json = syntax::syntax_record(syntax::SyntaxKind::Json);
  auto parser = syntax::parser_for(json.grammar).value();
  syntax::TsTree tree = syntax::parse_rope(parser.get(), {&empty, 0, 0}, nullptr);
  ASSERT_TRUE(tree);
  EXPECT_EQ(ts_node_end_byte(ts_tree_root_node(tree.get())), 0u);
}

TEST(RopeInput, AParseAcrossChunksMatchesOneOfTheWholeString) {
  std::string text = "{";
  for (int i = 0; text.size() < 5 * rope::Rope::kMaxChunk; ++i) text += "\"k" + std::to_string(i) + "\": [1, \"é\", null], ";
  text += "\"end\": 0}";
  const rope::Rope rope(text);
  ASSERT_GT(rope.chunk_count(), 4u);
  const syntax::SyntaxRecord json = syntax::syntax_record(syntax::SyntaxKind::Json);
  auto parser = syntax::parser_for(json.grammar).value();
  syntax::TsTree from_rope = syntax::parse_rope(parser.get(), {&rope, 0, rope.size()}, nullptr);
  syntax::TsTree from_string(
      ts_parser_parse_string(parser.get(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
  char* a = ts_node_string(ts_tree_root_node(from_rope.get()));
  char* b = ts_node_string(ts_tree_root_node(from_string.get()));
  EXPECT_STREQ(a, b);
  EXPECT_FALSE(ts_node_has_error(ts_tree_root_node(from_rope.get())));
  free(a);
  free(b);
}

TEST(RopeTextProvider, ANodeAcrossAChunkBoundaryComesInTwoPieces) {
  const rope::Rope rope(needle_json());
  ASSERT_GT(rope.chunk_count(), 1u);
  const RopeSlice slice {&rope, 0, rope.size()};
  const syntax::SyntaxRecord grammar = syntax::syntax_record(syntax::SyntaxKind::Json);
  auto parser = syntax::parser_for(grammar.grammar).value();
  syntax::TsTree tree = syntax::parse_rope(parser.get(), slice, nullptr);
  const TSNode array = ts_node_child(ts_tree_root_node(tree.get()), 0);
  const TSNode needle = ts_node_named_child(array, 1);
  ASSERT_EQ(std::string_view(ts_node_type(needle)), "string");
  const RopeTextProvider provider(slice);
  const std::vector<std::string> pieces = chunks_of(provider, needle);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0] + pieces[1], "\"needle\"");
  std::string scratch;
  EXPECT_EQ(provider.text(needle, scratch), "\"needle\"");
  EXPECT_TRUE(provider.equals(needle, "\"needle\""));
  EXPECT_FALSE(provider.equals(needle, "\"needle"));
  EXPECT_FALSE(provider.equals(needle, "\"needle\"x"));
  EXPECT_FALSE(provider.equals(needle, "\"noodle\""));
  // A node inside one chunk is a view of it, without the scratch.
  const TSNode filler = ts_node_named_child(array, 0);
  scratch.clear();
  EXPECT_EQ(provider.text(filler, scratch).data(), rope.chunk_containing(1).text.data() + 1);
  EXPECT_TRUE(scratch.empty());
}

TEST(RopeTextProvider, TheLastNodeStopsAtTheEndByte) {
  const rope::Rope rope("[1, 22]");
  const RopeSlice slice {&rope, 0, rope.size()};
  auto parser = syntax::parser_for(syntax::syntax_record(syntax::SyntaxKind::Json).grammar).value();
  syntax::TsTree tree = syntax::parse_rope(parser.get(), slice, nullptr);
  const TSNode array = ts_node_child(ts_tree_root_node(tree.get()), 0);
  EXPECT_EQ(chunks_of(RopeTextProvider(slice), ts_node_named_child(array, 1)), (std::vector<std::string> {"22"}));
  EXPECT_EQ(chunks_of(RopeTextProvider(slice), ts_node_child(array, 4)), (std::vector<std::string> {"]"}));
  // A provider over a sub-slice reads the nodes of a tree of that slice.
  const RopeSlice inner = slice.sub(4, 6);
  syntax::TsTree number = syntax::parse_rope(parser.get(), inner, nullptr);
  EXPECT_EQ(chunks_of(RopeTextProvider(inner), ts_tree_root_node(number.get())), (std::vector<std::string> {"22"}));
}

TEST(RopeTextProvider, StringPredicatesCompareTheJoinedText) {
  // Each predicate over the needle string, which crosses a chunk boundary.
  const rope::Rope rope(needle_json());
  const RopeSlice slice {&rope, 0, rope.size()};
  const TSLanguage* grammar = syntax::syntax_record(syntax::SyntaxKind::Json).grammar;
  auto parser = syntax::parser_for(grammar).value();
  syntax::TsTree tree = syntax::parse_rope(parser.get(), slice, nullptr);
  struct Case {
    const char* predicate;
    int matches;
  };
  const std::vector<Case> cases {
      {R"((#eq? @s "\"needle\""))", 1},
      {R"((#not-eq? @s "\"needle\""))", 2},
      {R"((#match? @s "^\"nee+dle\"$"))", 1},
      {R"((#any-of? @s "\"a\"" "\"needle\""))", 1},
      {R"((#eq? @s "\"need"))", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.predicate);
    auto query = syntax::compile_query(grammar, std::string("((string) @s ") + c.predicate + ")").value();
    syntax::TsQueryCursor cursor(ts_query_cursor_new());
    ts_query_cursor_exec(cursor.get(), query.get(), ts_tree_root_node(tree.get()));
    int matches = 0;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match))
      matches += query.predicates().satisfied(match, RopeTextProvider(slice));
    EXPECT_EQ(matches, c.matches);
  }
}

}  // namespace
