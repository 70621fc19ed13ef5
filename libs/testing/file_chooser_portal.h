#pragma once
// FileChooserPortal: a stand-in desktop portal that offers the file chooser
// alone, on a bus of the test's own, served from a GLib loop thread of its
// own. Each OpenFile call is kept and answered as the portal answers: the
// request's handle, then the Response signal from the request object, with
// the files (URIs) or the cancel the test chose.
//
//   testing_support::PrivateSessionBus bus(dir.path());
//   testing_support::FileChooserPortal portal(bus.address());
//   portal.answer_files({"file:///tmp/a%20b.txt"});
//   ... the code under test asks for a file ...
//   portal.wait_for_calls(1); portal.calls()[0].parent_window;   // "x11:..."

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class FileChooserPortal {
 public:
  struct Call {
    std::string parent_window;
    std::string title;
    bool multiple { false };
    bool directory { false };
    bool modal { false };
    std::optional<std::string> accept_label;
    // Each filter's name, then its globs: "*.png: *.png".
    std::vector<std::string> filters;
  };

  explicit FileChooserPortal(const std::string& bus_address);
  ~FileChooserPortal();
  FileChooserPortal(const FileChooserPortal&) = delete;
  FileChooserPortal& operator=(const FileChooserPortal&) = delete;

  // Owns org.freedesktop.portal.Desktop on the bus.
  bool ok() const { return m_owned; }
  // The answer to the calls from now on: these files, or a cancel.
  void answer_files(std::vector<std::string> uris);
  void answer_cancel();
  std::vector<Call> calls() const;
  // Waits (bounded) until `n` calls came.
  bool wait_for_calls(std::size_t n, std::chrono::milliseconds bound = std::chrono::seconds(20)) const;

  struct Loop;

 private:
  void serve(const std::string& address);

  Loop* m_loop { nullptr };
  std::thread m_thread;
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  bool m_started { false };
  bool m_owned { false };
  std::uint32_t m_response { 0 };
  std::vector<std::string> m_uris;
  std::vector<Call> m_calls;
};

}  // namespace testing_support
