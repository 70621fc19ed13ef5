#pragma once
// The conversations a frame benchmark's home holds before the program
// starts, written through the program's own migrations and writers: each
// one thread on a local Ollama model, its messages of mixed kinds and
// lengths (a line, paragraphs, code blocks, lists). The first named shows
// at the top of the sidebar.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "xstd/result.h"

namespace seeded_conversations {

struct Conversation {
  std::string name;
  int messages { 0 };
};

// Message i of a seeded conversation, as markdown.
std::string message_text(int i);

// Into the database of the data folder (the program's
// $XDG_DATA_HOME/quorvel-ai-chat), with the onboarding mark, so that no
// example conversations are added; every thread asks `provider`'s `model`.
xstd::Result<void> seed(const std::filesystem::path& data_dir, const std::vector<Conversation>& conversations,
                        const std::string& provider, const std::string& model);

}  // namespace seeded_conversations
