#pragma once
// The seeded prompt library: the 218 prompts a new database starts with, in
// library order, compiled into the program from db/prompt/seeded-prompts.csv
// (columns name, content).

#include <string>
#include <string_view>
#include <vector>

namespace quorvel_ai_chat::db::prompt {

struct SeededPrompt {
  std::string name;
  std::string content;
};

// The embedded CSV bytes.
std::string_view seeded_prompts_csv();

// The parsed list; a malformed embedded file is a broken invariant.
std::vector<SeededPrompt> seeded_prompts();

}  // namespace quorvel_ai_chat::db::prompt
