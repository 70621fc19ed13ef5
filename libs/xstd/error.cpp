/*
 * Builds errors and renders them as text. Construction captures the call stack as bare addresses,
 * and names are looked up only when backtrace() is asked for. The chain and debug texts both
 * flatten contexts, message and causes through collect(), so they agree on the order.
 */
#include "xstd/error.h"

#include <cstring>
#include <execinfo.h>
#include <cstdlib>

namespace xstd {

namespace {

// The skipped frames count towards the 48, so at most 46 remain of a deep stack. Copies of an
// Error share the one immutable list.
std::shared_ptr<const std::vector<void*>> capture_frames() {
  void* frames[48];
  int count = ::backtrace(frames, 48);
  // NOTE: skip this function and the Error constructor.
  int skip = count > 2 ? 2 : 0;
  return std::make_shared<const std::vector<void*>>(frames + skip, frames + count);
}

}  // namespace

Error::Error(std::string message) : m_message(std::move(message)), m_frames(capture_frames()) {}

Error Error::from_errno(std::string_view what, int code) {
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not be `buffer`.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  std::string message(what);
  // An empty `what` leaves the system's text alone, without a leading ": ".
  if (!message.empty()) message += ": ";
  message += text;
  Error error(std::move(message));
  error.m_os_code = code;
  return error;
}

Error& Error::add_context(std::string context) {
  m_contexts.push_back(std::move(context));
  return *this;
}

Error Error::with_context(std::string context) && {
  add_context(std::move(context));
  return std::move(*this);
}

// The cause sits behind a pointer because an Error cannot contain another by value; a second call
// replaces the first cause.
Error Error::with_cause(Error cause) && {
  m_cause = std::make_shared<const Error>(std::move(cause));
  return std::move(*this);
}

std::string Error::display() const { return m_contexts.empty() ? m_message : m_contexts.back(); }

// Contexts "connect" then "send" on message "refused" give "send", "connect", "refused", then the
// cause's own texts. The message is added even when empty, so `out` is never empty and debug() may
// call front().
void Error::collect(std::vector<std::string>& out) const {
  for (auto it = m_contexts.rbegin(); it != m_contexts.rend(); ++it) out.push_back(*it);
  out.push_back(m_message);
  if (m_cause) m_cause->collect(out);
}

std::string Error::display_chain() const {
  std::vector<std::string> texts;
  collect(texts);
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ": ";
    out += texts[i];
  }
  return out;
}

std::string Error::debug() const {
  std::vector<std::string> texts;
  collect(texts);
  std::string out = texts.front();
  if (texts.size() > 1) {
    out += "\n\nCaused by:";
    for (std::size_t i = 1; i < texts.size(); ++i) {
      out += "\n    ";
      out += texts[i];
    }
  }
  return out;
}

std::string Error::backtrace() const {
  if (!m_frames || m_frames->empty()) return {};
  char** symbols = ::backtrace_symbols(m_frames->data(), static_cast<int>(m_frames->size()));
  if (!symbols) return {};
  std::string out;
  for (std::size_t i = 0; i < m_frames->size(); ++i) {
    out += symbols[i];
    out += '\n';
  }
  // backtrace_symbols returns the pointers and their strings in one malloc block, so the strings
  // must not be freed singly.
  std::free(symbols);
  return out;
}

}  // namespace xstd
