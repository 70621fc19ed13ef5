/*
 * Builds numbered chat messages, each in its own heap object owned by the returned vector.
 */
#include <memory>
#include <string>
#include <vector>

namespace chat {

// A message of one thread.
template <class Text = std::string>
class Message {
 public:
  explicit Message(Text text) : m_text(std::move(text)) {}
  const Text& text() const { return m_text; }
  bool empty() const noexcept { return m_text.empty(); }

 private:
  Text m_text;
};

std::vector<std::unique_ptr<Message<>>> replies(int count) {
  std::vector<std::unique_ptr<Message<>>> out;
  // A count of 2 gives "reply 0" and "reply 1"; zero or less gives none.
  for (int i = 0; i < count; ++i) out.push_back(std::make_unique<Message<>>("reply " + std::to_string(i)));
  return out;
}

}  // namespace chat
