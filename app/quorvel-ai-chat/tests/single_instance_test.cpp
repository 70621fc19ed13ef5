// One program per data folder: the folder's lock, the request a later start
// sends over the folder's socket, and the answer it waits for, between
// real sockets and a real child process that is killed holding the lock.

#include "app/rt/single_instance.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "testing/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using quorvel_ai_chat::app::rt::hand_over;
using quorvel_ai_chat::app::rt::HandOver;
using quorvel_ai_chat::app::rt::kInstanceSocket;
using quorvel_ai_chat::app::rt::ShowRequest;
using quorvel_ai_chat::app::rt::SingleInstance;

TEST(SingleInstance, TheFolderIsClaimedOnceAtATimeAndMadePrivate) {
  testing_support::TempDir dir;
  const auto folder = dir / "data" / "quorvel-ai-chat";
  auto first = SingleInstance::claim(folder);
  ASSERT_TRUE(first.ok()) << first.error().message();
  ASSERT_TRUE(*first);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(folder / kInstanceSocket));
  auto second = SingleInstance::claim(folder);
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(*second) << "held by the first";
  first->reset();
  EXPECT_FALSE(std::filesystem::exists(folder / kInstanceSocket)) << "its socket goes with it";
  auto third = SingleInstance::claim(folder);
  ASSERT_TRUE(third.ok());
  EXPECT_TRUE(*third) << "free again";
}

TEST(SingleInstance, ALaterStartIsAnsweredOnceTheWindowShowsAlsoWhenItAskedBeforeTheFirstServed) {
  testing_support::TempDir dir;
  auto first = SingleInstance::claim(dir.path());
  ASSERT_TRUE(first.ok() && *first);
  std::atomic<int> shown {0};
  // Asked while the first still starts: heard once it serves.
  std::optional<HandOver> early;
  std::thread later([&] { early = hand_over(dir.path(), 10s); });
  std::this_thread::sleep_for(200ms);
  (*first)->serve([&](ShowRequest request) {
    ++shown;
    request.shown();
  });
  later.join();
  ASSERT_TRUE(early);
  EXPECT_EQ(early->outcome, HandOver::Outcome::Shown) << early->failure;
  const HandOver again = hand_over(dir.path(), 10s);
  EXPECT_EQ(again.outcome, HandOver::Outcome::Shown) << again.failure;
  EXPECT_EQ(shown, 2);
}

TEST(SingleInstance, AFirstThatDoesNotShowItsWindowInTimeFailsTheHandOver) {
  testing_support::TempDir dir;
  auto first = SingleInstance::claim(dir.path());
  ASSERT_TRUE(first.ok() && *first);
  std::mutex lock;
  std::vector<ShowRequest> kept;
  (*first)->serve([&](ShowRequest request) {
    std::lock_guard guard(lock);
    kept.push_back(std::move(request));  // never answered
  });
  const auto started = std::chrono::steady_clock::now();
  const HandOver handed = hand_over(dir.path(), 300ms);
  EXPECT_EQ(handed.outcome, HandOver::Outcome::Failed);
  EXPECT_EQ(handed.failure, "it did not show its window within 300 ms");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms) << "it waited its bound";
  std::lock_guard guard(lock);
  EXPECT_EQ(kept.size(), 1u);
}

// A program killed while it held the folder leaves its socket behind, but
// the kernel let go of its lock: the next start is the first, and a start
// that asks meanwhile hears that the folder is free.
TEST(SingleInstance, AKilledHolderLeavesNothingThatBlocksTheNextStart) {
  testing_support::TempDir dir;
  const pid_t child = ::fork();
  if (child == 0) {
    auto claimed = SingleInstance::claim(dir.path());
    if (!claimed.ok() || !*claimed) ::_exit(1);
    ::raise(SIGKILL);
    ::_exit(2);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child claimed the folder before it was killed";
  EXPECT_TRUE(std::filesystem::exists(dir / kInstanceSocket)) << "left behind";
  EXPECT_EQ(hand_over(dir.path(), 2s).outcome, HandOver::Outcome::FolderFree);
  auto next = SingleInstance::claim(dir.path());
  ASSERT_TRUE(next.ok()) << next.error().message();
  ASSERT_TRUE(*next);
  (*next)->serve([](ShowRequest request) { request.shown(); });
  EXPECT_EQ(hand_over(dir.path(), 10s).outcome, HandOver::Outcome::Shown);
}

}  // namespace
