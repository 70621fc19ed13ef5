#pragma once
// An IBus daemon of a test's own, on the test's display and session bus
// (run it under a private display: the daemon serves the whole display),
// with one engine switched on: by default the m17n engine whose ' before a
// vowel gives it an acute accent; or "forwarding", this folder's engine
// that hands every key back (data/forwarding_ibus_engine.py, started and
// ended here). Start it before the platform, which looks for a daemon
// when it starts.
//
//   IbusDaemon ibus;
//   if (!ibus.started) GTEST_SKIP() << "needs ibus-daemon with the m17n engine latn-pre";

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "loom-linux/platform/ibus_input.h"
#include "testing/source_dir.h"

extern char** environ;

namespace loom_linux::testing_ibus {

inline constexpr const char* kLatinPrefixEngine = "m17n:t:latn-pre";
inline constexpr const char* kForwardingEngine = "forwarding";

struct IbusDaemon {
  bool started { false };

  explicit IbusDaemon(std::string engine = kLatinPrefixEngine) {
    if (sh("command -v ibus-daemon >/dev/null && command -v ibus >/dev/null") != 0) return;
    const bool forwarding = engine == kForwardingEngine;
    if (!forwarding && !std::filesystem::exists("/usr/share/m17n/latn-pre.mim")) return;
    // The ibus package's own Python bindings, under the system's Python.
    if (forwarding && sh("/usr/bin/python3 -c \"import gi; gi.require_version('IBus', '1.0')\" 2>/dev/null") != 0) return;
    if (sh("ibus-daemon --daemonize --replace --single --panel=disable --emoji-extension=disable 2>/dev/null") != 0)
      return;
    for (int i = 0; i < 200 && !platform::ibus_address(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!platform::ibus_address()) return;
    if (forwarding) {
      const std::string script =
          (testing_support::source_dir() / "libs/loom-linux/tests/data/forwarding_ibus_engine.py").string();
      char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()), nullptr};
      if (::posix_spawn(&m_engine, argv[0], nullptr, nullptr, argv, environ) != 0) m_engine = 0;
      if (m_engine == 0) return;
    }
    // The engine list is read once the daemon has loaded its components (or
    // the engine registered itself). Without a config process the setting
    // answers an error, yet holds.
    for (int i = 0; i < 100; ++i) {
      sh("ibus engine " + engine + " >/dev/null 2>&1");
      if (sh("ibus engine 2>/dev/null | grep -qx " + engine) == 0) {
        started = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~IbusDaemon() {
    (void)sh("ibus exit >/dev/null 2>&1");
    if (m_engine > 0) {
      ::kill(m_engine, SIGTERM);
      ::waitpid(m_engine, nullptr, 0);
    }
  }
  IbusDaemon(const IbusDaemon&) = delete;
  IbusDaemon& operator=(const IbusDaemon&) = delete;

 private:
  static int sh(const std::string& command) { return std::system(command.c_str()); }
  pid_t m_engine { 0 };
};

}  // namespace loom_linux::testing_ibus
