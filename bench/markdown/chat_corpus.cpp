/*
 * Builds Markdown text of at least a requested size from a random generator with a fixed seed, so
 * equal requests give equal text. Whole replies are appended until the size is reached; each
 * places a randomly chosen block between paragraphs, and the blocks get their words and inline
 * markup from shared helpers. Everything appends to one string and draws from one generator, so
 * adding, removing or reordering a single draw changes all the text after it.
 */
#include "chat_corpus.h"

#include <array>
#include <random>
#include <string_view>

namespace markdown_bench {
namespace {

constexpr std::array<std::string_view, 24> kWords = {
    "the", "request", "returns", "a", "value", "when", "config", "file", "is", "missing", "you", "can",
    "use", "instead", "of", "this", "function", "handles", "errors", "and", "retries", "server", "cache", "data",
};

class Writer {
 public:
  explicit Writer(std::size_t seed) : m_rng(static_cast<std::mt19937::result_type>(seed)) {}

  // Moves the text out, so it has to be the last call on a writer.
  std::string take() { return std::move(m_out); }
  std::size_t size() const { return m_out.size(); }

  void reply() {
    // Drawn before the heading and the first paragraph although it is used after them. Moving it
    // would change the generated text.
    int shape = pick(6);
    if (pick(3) == 0) heading();
    paragraph();
    switch (shape) {
      case 0: bullet_list(); break;
      case 1: ordered_list(); break;
      case 2: code_block(); break;
      case 3: table(); break;
      case 4: quote(); break;
      default: paragraph(); break;
    }
    if (pick(2) == 0) code_block();
    paragraph();
    m_out += "\n";
  }

 private:
  // Returns 0 to n - 1; n must be positive. The engine's output is fixed by the C++ standard and
  // no library distribution is involved, so the text does not depend on the standard library in
  // use.
  int pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
  std::string_view word() { return kWords[static_cast<std::size_t>(pick(static_cast<int>(kWords.size())))]; }

  void inline_run(int words) {
    for (int i = 0; i < words; ++i) {
      if (i) m_out += ' ';
      // Seven of the fourteen values add markup or punctuation; the other seven give a plain word.
      switch (pick(14)) {
        case 0: m_out += "**"; m_out += word(); m_out += "**"; break;
        case 1: m_out += '*'; m_out += word(); m_out += '*'; break;
        case 2: m_out += '`'; m_out += word(); m_out += "()`"; break;
        case 3: m_out += '['; m_out += word(); m_out += "](https://docs.example.com/"; m_out += word(); m_out += ')'; break;
        case 4: m_out += word(); m_out += ','; break;
        case 5: m_out += "\"" ; m_out += word(); m_out += "\""; break;
        case 6: m_out += "$x_"; m_out += std::to_string(pick(9)); m_out += "$"; break;
        default: m_out += word(); break;
      }
    }
  }

  void heading() {
    m_out += std::string(static_cast<std::size_t>(2 + pick(2)), '#');
    m_out += ' ';
    inline_run(3 + pick(4));
    m_out += "\n\n";
  }

  void paragraph() {
    int lines = 1 + pick(4);
    for (int l = 0; l < lines; ++l) {
      inline_run(8 + pick(10));
      // Inner lines end in a single newline, a soft break within the paragraph. The last one adds
      // the blank line that closes it.
      m_out += l + 1 < lines ? ".\n" : ".\n\n";
    }
  }

  void bullet_list() {
    int items = 2 + pick(5);
    for (int i = 0; i < items; ++i) {
      m_out += "- ";
      inline_run(4 + pick(10));
      m_out += '\n';
      if (pick(4) == 0) {
        for (int j = 0; j < 2; ++j) {
          // Two spaces align with the text after "- " of the outer item, which makes these lines a
          // nested list.
          m_out += "  - ";
          inline_run(3 + pick(6));
          m_out += '\n';
        }
      }
    }
    m_out += '\n';
  }

  void ordered_list() {
    int items = 2 + pick(5);
    for (int i = 0; i < items; ++i) {
      m_out += std::to_string(i + 1) + ". **";
      m_out += word();
      m_out += "**: ";
      inline_run(5 + pick(10));
      m_out += '\n';
    }
    m_out += '\n';
  }

  void code_block() {
    static constexpr std::array<std::string_view, 4> kLangs = { "cpp", "python", "bash", "json" };
    m_out += "```";
    m_out += kLangs[static_cast<std::size_t>(pick(4))];
    m_out += '\n';
    int lines = 3 + pick(12);
    for (int i = 0; i < lines; ++i) {
      m_out += std::string(static_cast<std::size_t>(pick(3) * 4), ' ');
      m_out += "auto ";
      m_out += word();
      m_out += " = client.";
      m_out += word();
      m_out += "(\"";
      m_out += word();
      m_out += "\", {timeout: 30}); // ";
      m_out += word();
      m_out += '\n';
    }
    m_out += "```\n\n";
  }

  void table() {
    int cols = 2 + pick(3);
    int rows = 2 + pick(6);
    for (int c = 0; c < cols; ++c) {
      m_out += "| ";
      m_out += word();
      m_out += ' ';
    }
    m_out += "|\n";
    // The delimiter row needs as many cells as the header row, or the lines are not a table. Three
    // columns give "|:---|---|---|", with the first one left-aligned.
    for (int c = 0; c < cols; ++c) m_out += c == 0 ? "|:---" : "|---";
    m_out += "|\n";
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        m_out += "| ";
        inline_run(1 + pick(3));
        m_out += ' ';
      }
      m_out += "|\n";
    }
    m_out += '\n';
  }

  void quote() {
    int lines = 1 + pick(3);
    for (int i = 0; i < lines; ++i) {
      m_out += "> ";
      inline_run(6 + pick(8));
      m_out += '\n';
    }
    // Without the blank line the next paragraph would be read as a lazy continuation of the quote.
    m_out += '\n';
  }

  std::mt19937 m_rng;
  std::string m_out;
};

}  // namespace

// The last reply is never cut, so the result can run past the requested size. Zero bytes gives an
// empty string.
std::string chat_corpus(std::size_t bytes) {
  Writer writer(20261215);
  while (writer.size() < bytes) writer.reply();
  return writer.take();
}

}  // namespace markdown_bench
