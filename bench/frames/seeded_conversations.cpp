/*
 * Fills a database with conversations whose message texts depend only on their index, so each run
 * seeds the same texts. seed does its writing in one transaction on one pooled connection: the
 * mark first, then for each conversation its row, name, time, thread and messages. The thread
 * needs the conversation's id and the messages need the thread's, which fixes that order.
 * message_text chooses what a message says, with paragraphs supplying the longer prose.
 */
#include "seeded_conversations.h"

#include <fmt/format.h>

#include "db/conversation/create_conversation.h"
#include "db/conversation/update_conversation_name.h"
#include "db/message/create_message.h"
#include "db/onboarding/onboarding_mark.h"
#include "db/thread/create_thread.h"
#include "db/xinit.h"
#include "xdb/sqlite/statement.h"

namespace seeded_conversations {

namespace {

std::string paragraphs(int count, int seed) {
  std::string text;
  for (int p = 0; p < count; ++p) {
    if (p) text += "\n\n";
    text += fmt::format(
        "Paragraph {} of a longer answer goes on about the matter at some length, with **bold** words and `inline "
        "code`, so that it wraps over several lines of the conversation column ({}).",
        p + 1, seed);
  }
  return text;
}

}  // namespace

std::string message_text(int i) {
  // Even cases read as the user's turns and odd ones as answers, matching the roles seed gives by
  // i % 2. The cycle's length must stay even to keep that pairing.
  switch (i % 8) {
    case 0: return fmt::format("A short question, number {}?", i);
    case 1: return paragraphs(1 + (i / 8) % 4, i);
    // One to four paragraphs, growing every eight messages: message 1 has one, message 25 has
    // four, and message 33 is back to one.
    case 2: return "Thanks, that works.";
    case 3:
      return fmt::format(
          "Here is the code:\n\n```cpp\n#include <vector>\n\nint sum(const std::vector<int>& values) {{\n  int total = "
          "0;\n  for (int v : values) total += v;  // {}\n  return total;\n}}\n```\n\nIt adds them up.",
          i);
    case 4: return fmt::format("Can you make it shorter? ({})", i);
    // Four to eight paragraphs: message 5 has four, message 37 has eight.
    case 5: return paragraphs(4 + (i / 8) % 5, i) + "\n\n- one point\n- another point\n- a last point";
    case 6: return "And in Python?";
    default:
      return fmt::format("```python\ndef total(values):\n    # {}\n    return sum(values)\n```\n\n{}", i, paragraphs(1, i));
  }
}

xstd::Result<void> seed(const std::filesystem::path& data_dir, const std::vector<Conversation>& conversations,
                        const std::string& provider, const std::string& model) {
  namespace db = quorvel_ai_chat::db;
  auto pool = db::xinit(data_dir).pool;
  return pool.run_blocking([&](xdb::sqlite::Connection& c) -> xstd::Result<void> {
    auto transaction = TRY(c.begin());
    TRY(db::onboarding::record_onboarding_mark(c));
    // The sidebar lists the most recently updated first.
    for (std::size_t n = 0; n < conversations.size(); ++n) {
      const Conversation& conversation = conversations[n];
      const std::int64_t id = TRY(db::conversation::create_conversation(c, xstd::SharedString(provider), false, false));
      TRY(db::conversation::update_conversation_name(c, id, conversation.name));
      // Conversation n is dated n minutes back, so the third is two minutes older than the first.
      // Without distinct times the sidebar's order would not follow the vector's.
      TRY(c.execute(xdb::sqlite::Statement(
          xdb::sqlite::Sql("UPDATE conversations SET updated_at = datetime('now', ?) WHERE id = ?"),
          {xdb::sqlite::Value(fmt::format("-{} minutes", n)), xdb::sqlite::Value(id)})));
      db::thread::ThreadSettings settings;
      settings.provider_id = xstd::SharedString(provider);
      settings.model_id = xstd::SharedString(model);
      const std::int64_t thread = TRY(db::thread::create_thread(c, id, settings));
      for (int i = 0; i < conversation.messages; ++i) {
        const auto role = i % 2 ? quorvel_ai_chat::models::message::MessageRole::Assistant
                                : quorvel_ai_chat::models::message::MessageRole::User;
        TRY(db::message::create_message(c, thread, ai::Content(xstd::SharedString(message_text(i))), role, std::nullopt));
      }
    }
    // A step that fails returns its error through TRY before this commit is reached.
    return transaction.commit();
  });
}

}  // namespace seeded_conversations
