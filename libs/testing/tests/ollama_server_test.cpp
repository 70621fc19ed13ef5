/*
 * Pins the exact JSON text of the Ollama stream lines the helpers build, and how a reply is cut
 * into pieces.
 */
#include <gtest/gtest.h>

#include "testing/ollama_server.h"

namespace testing_support {
namespace {

TEST(OllamaLines, OneRecordPerLine) {
  // The quote must come out escaped, and without thinking text the key is left out altogether.
  EXPECT_EQ(ollama_chat_line("a\"b"),
            "{\"model\":\"llama3.2\",\"created_at\":\"2025-06-01T10:00:00.000000Z\",\"message\":{\"role\":\"assistant\","
            "\"content\":\"a\\\"b\"},\"done\":false}\n");
  // With thinking text, content stays present as an empty string.
  EXPECT_EQ(ollama_chat_line("", "hm", "qwen3"),
            "{\"model\":\"qwen3\",\"created_at\":\"2025-06-01T10:00:00.000000Z\",\"message\":{\"role\":\"assistant\","
            "\"content\":\"\",\"thinking\":\"hm\"},\"done\":false}\n");
  // The two arguments land in prompt_eval_count and eval_count, in that order.
  const std::string done = ollama_done_line(26, 4);
  EXPECT_NE(done.find("\"done_reason\":\"stop\",\"done\":true"), std::string::npos) << done;
  EXPECT_NE(done.find("\"prompt_eval_count\":26,"), std::string::npos) << done;
  EXPECT_NE(done.find("\"eval_count\":4,"), std::string::npos) << done;
  EXPECT_EQ(done.back(), '\n');
}

TEST(PiecesOf, CutsWithAShorterLastPiece) {
  EXPECT_EQ(pieces_of("abcdefgh", 3), (std::vector<std::string> { "abc", "def", "gh" }));
  // Empty text gives no pieces, not one empty piece.
  EXPECT_TRUE(pieces_of("", 7).empty());
}

}  // namespace
}  // namespace testing_support
