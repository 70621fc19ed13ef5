// Runs against the real Secret Service of the test session (gnome-keyring
// under scripts/test-env); skipped only where no session bus exists.
#include "xkeychain/secret_service.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "testing/private_session_bus.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "xkeychain/keychain.h"

namespace secret_service_test {

using xkeychain::Entry;
using xkeychain::Keychain;
using xkeychain::SecretServiceStore;

std::vector<std::uint8_t> bytes(std::string_view text) { return { text.begin(), text.end() }; }

// Output of a command, for checking the items with the desktop's own tool.
std::string run(const std::string& command) {
  // pclose as the deleter also waits for the command to end. It is not run on a null pipe, so a
  // failed popen just gives empty output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  std::array<char, 512> buffer {};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no D-Bus session bus";
    static int counter = 0;
    // The process id keeps concurrent runs apart and the counter the tests of one run, as the
    // items live in a service outside the process.
    url = "https://api.test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".example";
  }
  void TearDown() override {
    // TearDown runs after a skip too; the URL is then still empty and the service is left alone.
    // The result is dropped because a test may have deleted the entry itself.
    if (!url.empty()) (void)store.delete_credentials(url);
  }

  SecretServiceStore store { std::chrono::seconds(20) };
  std::string url;
};

TEST_F(SecretService, WriteReadDeleteRoundTrip) {
  const std::vector<std::uint8_t> secret { 's', 0x00, 0xFF };  // three bytes, a NUL inside, no terminator
  ASSERT_TRUE(store.write_credentials(url, "Bearer", secret).ok());
  auto entry = store.read_credentials(url);
  ASSERT_TRUE(entry.ok()) << entry.error().display();
  ASSERT_TRUE(entry->has_value());
  EXPECT_EQ(**entry, (Entry { "Bearer", secret }));

  ASSERT_TRUE(store.delete_credentials(url).ok());
  auto gone = store.read_credentials(url);
  ASSERT_TRUE(gone.ok());
  EXPECT_EQ(*gone, std::nullopt);
  auto again = store.delete_credentials(url);
  ASSERT_TRUE(again.is_error());
  EXPECT_EQ(again.error().display(), "Failed to delete credentials from the Secret Service: not found");
}

TEST_F(SecretService, NeverWrittenIsNoneAndEmptySecretIsKept) {
  auto none = store.read_credentials(url);
  ASSERT_TRUE(none.ok()) << none.error().display();
  EXPECT_EQ(*none, std::nullopt);
  EXPECT_TRUE(store.delete_credentials(url).is_error());

  ASSERT_TRUE(store.write_credentials(url, "Bearer", {}).ok());
  auto entry = store.read_credentials(url);
  ASSERT_TRUE(entry.ok() && entry->has_value());
  EXPECT_EQ(**entry, (Entry { "Bearer", {} }));
}

TEST_F(SecretService, RewritingLeavesOneItemWithTheNewUserAndSecret) {
  ASSERT_TRUE(store.write_credentials(url, "Bearer", bytes("first")).ok());
  ASSERT_TRUE(store.write_credentials(url, "Bearer", bytes("second")).ok());
  // A new user name makes new attributes, so the service adds a second item instead of replacing
  // the first; write_credentials then has to delete the "Bearer" one.
  ASSERT_TRUE(store.write_credentials(url, "Other", bytes("third")).ok());
  EXPECT_EQ(store.read_credentials(url)->value(), (Entry { "Other", bytes("third") }));

  // The desktop's own tool sees one item with the target name and user.
  if (::access("/usr/bin/secret-tool", X_OK) == 0) {
    std::string target = xkeychain::credential_target_name(url);
    std::string listed = run("secret-tool search --all target '" + target + "' 2>&1");
    EXPECT_EQ(count(listed, "attribute.target = " + target), 1u) << listed;
    EXPECT_EQ(count(listed, "attribute.user = Other"), 1u) << listed;
    EXPECT_EQ(run("secret-tool lookup target '" + target + "'"), "third");
  }
}

TEST_F(SecretService, KeychainPlatformFormUsesThePrefixedTarget) {
  auto keychain = Keychain::platform(std::make_shared<SecretServiceStore>(std::chrono::seconds(20)), "quorvel-ai-chat");
  ASSERT_TRUE(keychain.create_or_update(url, "Bearer", bytes("sk-test")).ok());
  EXPECT_EQ(keychain.read(url)->value(), (Entry { "Bearer", bytes("sk-test") }));
  EXPECT_EQ(xkeychain::credential_target_name(keychain.target(url)), "loom:url=" + url + "#quorvel-ai-chat");
  // The bare URL is another credential.
  EXPECT_EQ(*store.read_credentials(url), std::nullopt);
  // Deleted here, because TearDown removes only the bare URL and not the target with the service
  // name.
  ASSERT_TRUE(keychain.delete_(url).ok());
  EXPECT_EQ(*keychain.read(url), std::nullopt);
  EXPECT_TRUE(keychain.delete_(url).is_error());
}

}  // namespace secret_service_test

namespace secret_service_test {

// A session bus that accepts the connection and never answers: every call
// must give up at its deadline instead of hanging.
TEST(SecretServiceDeathTest, UnansweredServiceTimesOut) {
  // The threadsafe style starts the test program again for the child, so the child has no bus
  // connection left over from earlier tests and uses the address set below.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child never calls accept; the kernel completes the connection from the listen queue, so
  // the client is left waiting for an answer. Exit code 0 needs both the time-out text and an end
  // within 10 seconds, against a deadline of 300 ms; 3 means the socket could not be set up, and 1
  // that the read ended otherwise. _Exit runs no destructors, so the folder is removed by hand.
  EXPECT_EXIT(
      {
        testing_support::TempDir dir;
        std::string socket_path = (dir / "bus").string();
        int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0)
          std::_Exit(3);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_path).c_str(), 1);
        xkeychain::SecretServiceStore store(std::chrono::milliseconds(300));
        auto start = std::chrono::steady_clock::now();
        auto result = store.read_credentials("https://x.example");
        auto took = std::chrono::steady_clock::now() - start;
        bool timed_out = result.is_error() &&
                         result.error().display().find("timed out waiting for the Secret Service") != std::string::npos;
        std::filesystem::remove_all(dir.path());
        std::_Exit(timed_out && took < std::chrono::seconds(10) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace secret_service_test

namespace secret_service_test {

// A keyring that stopped answering (SIGSTOP) holds a read until its
// deadline; the cut-off at the quit ends it at once and refuses the next.
// Run in a child on a private bus, so that no other test's keyring stops.
TEST(SecretServiceChild, DISABLED_AStoppedKeyringIsCutOff) {
  // Five minutes is longer than the 120 seconds the parent waits, so the deadline cannot end this
  // read in time to hide a cut-off that does not work.
  xkeychain::SecretServiceStore store(std::chrono::minutes(5));
  std::optional<xstd::Result<std::optional<Entry>>> read;
  std::thread reader([&] { read = store.read_credentials("https://stopped.example"); });
  // Waits up to 2000 times 5 ms, about 10 seconds, until the reader has entered its call; a
  // cut-off before that would only test the refusal.
  for (int i = 0; i < 2000 && store.calls_in_flight() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(store.calls_in_flight(), 1u);
  store.cut_off_pending();
  // Only after the join may this thread look at read, which the other one writes.
  reader.join();
  ASSERT_TRUE(read && read->is_error());
  EXPECT_EQ(read->error().display(), "Failed to read credentials from the Secret Service: cut off: the program is quitting");
  EXPECT_EQ(store.calls_in_flight(), 0u);
  auto later = store.write_credentials("https://stopped.example", "Bearer", bytes("sk-never"));
  ASSERT_TRUE(later.is_error());
  EXPECT_EQ(later.error().display(), "Failed to write credentials to the Secret Service: cut off: the program is quitting");
}

// Without a bus every call says so, and none starts one: no child process
// (dbus-launch) is left, and no folder of a launched bus is made.
TEST(SecretServiceChild, DISABLED_WithoutABusNothingIsStarted) {
  testing_support::TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  // Two ways of having no bus: an address that names none, and no address at all. The parent
  // points XDG_RUNTIME_DIR at an empty folder, so no default socket is found there either.
  const char* addresses[] = {"disabled:", nullptr};
  for (const char* address : addresses) {
    if (address) ::setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    xkeychain::SecretServiceStore store(std::chrono::seconds(20));
    auto read = store.read_credentials("https://nobus.example");
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error().display(), "Failed to read credentials from the Secret Service: no D-Bus session bus is running");
    auto deleted = store.delete_credentials("https://nobus.example");
    ASSERT_TRUE(deleted.is_error());
    EXPECT_EQ(deleted.error().display(), "Failed to delete credentials from the Secret Service: no D-Bus session bus is running");
  }
  // Looks for a process whose parent is this one. Entries without a readable status file give no
  // lines and are passed over.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream status(entry.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) != 0) continue;
      // The five characters "PPid:" are cut off and stol skips the blank space after them, so a
      // parent id of 42 gives 42.
      EXPECT_NE(std::stol(line.substr(5)), long(::getpid())) << entry.path();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(home / ".dbus"));
}

// One child run: the full name of the test, and whether it needs a private bus with a stopped
// keyring or no bus at all.
struct ChildCase {
  const char* test;
  bool keyring_stopped;
};

// Runs each case in a child process of this same program, because its environment and the stopped
// keyring must not touch other tests. The DISABLED_ prefix keeps the child tests out of a normal
// run, and the extra flag lets them run here.
TEST(SecretServiceEdges, AStoppedKeyringAndAMissingBus) {
  const ChildCase cases[] = {
      {"SecretServiceChild.DISABLED_AStoppedKeyringIsCutOff", true},
      {"SecretServiceChild.DISABLED_WithoutABusNothingIsStarted", false},
  };
  for (const ChildCase& c : cases) {
    testing_support::TempDir dir;
    // Declared after dir, so the bus ends before its folder is removed, and outside the if, so it
    // lives until the wait for the child is over.
    std::optional<testing_support::PrivateSessionBus> bus;
    // The inherited bus settings are taken out, or the child could reach the real session's bus.
    std::vector<std::string> env = testing_support::environment_without({"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
    std::filesystem::create_directories(dir / "run");
    env.push_back("XDG_RUNTIME_DIR=" + (dir / "run").string());
    if (c.keyring_stopped) {
      bus.emplace(dir / "bus");
      ASSERT_TRUE(bus->ok() && bus->start_keyring()) << c.test;
      // Stopped only once it has started: the child then finds the service but gets no reply.
      bus->keyring()->signal(SIGSTOP);
      env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address());
    }
    testing_support::SpawnedProcess child(
        {std::filesystem::read_symlink("/proc/self/exe").string(), std::string("--gtest_filter=") + c.test,
         "--gtest_also_run_disabled_tests"},
        env, dir / "child.log");
    auto end = child.wait(std::chrono::seconds(120));
    ASSERT_TRUE(end) << c.test << " still runs:\n" << child.output();
    EXPECT_TRUE(end->exited && end->exit_code == 0) << c.test << ":\n" << child.output();
  }
}

}  // namespace secret_service_test
