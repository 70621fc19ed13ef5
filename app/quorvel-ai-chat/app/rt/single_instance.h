#pragma once
// One running program per data folder. The first start takes an exclusive
// flock on the data folder itself and holds it while it runs; the kernel
// lets go when the process ends, however it ends, so a killed program
// leaves no lock behind. It listens on the folder's "instance.socket". A
// later start on the same folder finds the lock taken and, over that
// socket, asks the first to show its window, then ends without opening
// the database. Both ends check that the other runs as the same user.
//
//   auto claimed = SingleInstance::claim(data_dir());
//   if (claimed.ok() && !*claimed) return hand_over(data_dir(), kHandOverBound).outcome == HandOver::Outcome::Shown ? 0 : 2;
//   (*claimed)->serve([](ShowRequest request) { ... show the window ...; request.shown(); });

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "xstd/result.h"
#include "xstd/unique_function.h"

namespace quorvel_ai_chat::app::rt {

inline constexpr std::string_view kInstanceSocket = "instance.socket";
// How long a later start waits for the first to show its window.
inline constexpr std::chrono::milliseconds kHandOverBound { 2000 };

// A later start's request, answered once the window shows; dropped
// unanswered, the later start hears nothing and says so.
class ShowRequest {
 public:
  explicit ShowRequest(int connection) : m_connection(connection) {}
  ShowRequest(ShowRequest&& other) noexcept : m_connection(std::exchange(other.m_connection, -1)) {}
  ShowRequest& operator=(ShowRequest&& other) noexcept;
  ~ShowRequest();
  void shown();

 private:
  int m_connection { -1 };
};

class SingleInstance {
 public:
  // The folder's lock, with the folder made (private) when missing; null
  // when another program holds it; an error when the folder cannot be
  // made, locked or listened in.
  static xstd::Result<std::unique_ptr<SingleInstance>> claim(const std::filesystem::path& folder);
  // Ends the listening, then lets go of the socket and the lock.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Hands each request of a later start to `show`, on a thread of its own
  // (the requests that came before wait until now).
  void serve(xstd::UniqueFunction<void(ShowRequest)> show);

 private:
  SingleInstance(int folder, int listener, int stop);
  void listen();

  int m_folder;
  int m_listener;
  int m_stop;
  xstd::UniqueFunction<void(ShowRequest)> m_show;
  std::thread m_thread;
};

// What asking the program on a folder came to: it showed its window; the
// folder is free (the program ended meanwhile); or it failed, with why.
struct HandOver {
  enum class Outcome : std::uint8_t { Shown, FolderFree, Failed };
  Outcome outcome { Outcome::Failed };
  std::string failure;
};

// Asks the program holding the folder's lock to show its window, waiting
// at most `bound` for its answer (while it starts and does not listen yet,
// it is asked again until then).
HandOver hand_over(const std::filesystem::path& folder, std::chrono::milliseconds bound);

}  // namespace quorvel_ai_chat::app::rt
