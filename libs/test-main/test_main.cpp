// The test programs' main: Google Test's, with a time limit on each case.
// CTest runs a whole suite in one process, so the limit is what keeps a
// hang to one case's wait. An alarm, not a watching thread: death tests
// fork, and a thread of our own would make every fork a threaded one.
// QUORVEL_TEST_CASE_SECONDS overrides the limit (0: none).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The running case's name, for the signal handler, which may only write.
// NOTE: a global because a signal handler can reach nothing else.
char g_running[1024];
std::size_t g_running_size = 0;

void write_all(const char* text, std::size_t size) {
  while (size > 0) {
    auto n = ::write(STDERR_FILENO, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

void on_time_limit(int) {
  static constexpr char head[] = "\n[  TIMEOUT ] ";
  static constexpr char tail[] = " ran past its time limit\n";
  write_all(head, sizeof head - 1);
  write_all(g_running, g_running_size);
  write_all(tail, sizeof tail - 1);
  ::_exit(1);
}

class CaseTimeLimit : public testing::EmptyTestEventListener {
 public:
  explicit CaseTimeLimit(unsigned seconds) : m_seconds(seconds) {}

  void OnTestStart(const testing::TestInfo& info) override {
    std::string name = std::string(info.test_suite_name()) + "." + info.name();
    g_running_size = std::min(name.size(), sizeof g_running);
    std::memcpy(g_running, name.data(), g_running_size);
    ::alarm(m_seconds);
  }
  void OnTestEnd(const testing::TestInfo&) override { ::alarm(0); }

 private:
  unsigned m_seconds;
};

unsigned case_seconds() {
  if (const char* text = std::getenv("QUORVEL_TEST_CASE_SECONDS"); text && *text) {
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  }
  return QUORVEL_CASE_SECONDS;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (unsigned seconds = case_seconds(); seconds > 0) {
    std::signal(SIGALRM, on_time_limit);
    testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeLimit(seconds));
  }
  return RUN_ALL_TESTS();
}
