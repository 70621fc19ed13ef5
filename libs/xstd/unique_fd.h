#pragma once
// UniqueFd: the owner of one open file descriptor, closed when the owner
// goes. Move-only.
//
//   xstd::UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
//   if (!fd) return xstd::Error::from_errno("open", errno);
//   ::read(fd.get(), buffer, size);
//   if (fd.close() != 0) ...;  // a close that reports a failed write

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace xstd {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(m_fd, -1); }
  // Closes the one held (errors ignored) and holds `fd` instead.
  void reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  // Closes now: 0, or the errno of close (after which nothing is held).
  int close() {
    if (m_fd < 0) return 0;
    return ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno;
  }

 private:
  int m_fd { -1 };
};

}  // namespace xstd
