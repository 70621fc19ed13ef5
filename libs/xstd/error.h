#pragma once
// The error value of every fallible operation: a message, the contexts that
// callers added on the way up, an optional underlying cause and the
// backtrace captured where the error was made.
//
//   xstd::Error e("connection refused");
//   e.add_context("sending request");
//   e.display();        // "sending request"
//   e.display_chain();  // "sending request: connection refused"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xstd {

class Error {
 public:
  explicit Error(std::string message);
  // An error of the operating system: `what` followed by ": " and strerror.
  static Error from_errno(std::string_view what, int code);

  Error(const Error&) = default;
  Error& operator=(const Error&) = default;
  Error(Error&&) noexcept = default;
  Error& operator=(Error&&) noexcept = default;

  // The text the error was made with.
  const std::string& message() const { return m_message; }
  // Contexts in the order they were added (innermost first).
  const std::vector<std::string>& contexts() const { return m_contexts; }
  const Error* cause() const { return m_cause.get(); }
  // errno of an operating-system error, else 0.
  int os_code() const { return m_os_code; }

  Error& add_context(std::string context);
  Error with_context(std::string context) &&;
  Error with_cause(Error cause) &&;

  // The outermost text: the last context, or the message when there is none.
  std::string display() const;
  // Every text from the outermost inward, joined by ": ", causes included.
  std::string display_chain() const;
  // The outermost text, then "Caused by:" and each inner text on its own line.
  std::string debug() const;
  // The captured backtrace, symbolised.
  std::string backtrace() const;

 private:
  void collect(std::vector<std::string>& out) const;

  std::string m_message;
  std::vector<std::string> m_contexts;
  std::shared_ptr<const Error> m_cause;
  std::shared_ptr<const std::vector<void*>> m_frames;
  int m_os_code { 0 };
};

}  // namespace xstd
