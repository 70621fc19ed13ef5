#pragma once
// PrivateSessionBus: a D-Bus session bus of the test's own (dbus-daemon)
// that activates nothing (its service folder is empty), and on request a
// gnome-keyring on it with an unlocked login collection: the Secret
// Service a desktop gives, which the test may stop (SIGSTOP) or leave out
// without touching any other test's bus.
//
//   testing_support::PrivateSessionBus bus(dir.path());
//   ASSERT_TRUE(bus.ok() && bus.start_keyring());
//   bus.keyring()->signal(SIGSTOP);      // a keyring that no longer answers
//   ... DBUS_SESSION_BUS_ADDRESS=bus.address() in a child's environment ...

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "testing/spawned_process.h"

namespace testing_support {

class PrivateSessionBus {
 public:
  // The socket, the configuration and the keyring's home go under `dir`.
  explicit PrivateSessionBus(const std::filesystem::path& dir);
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  bool ok() const { return m_ok; }
  // "unix:path=" and the socket.
  const std::string& address() const { return m_address; }
  // Starts gnome-keyring-daemon on the bus and waits (bounded) until it
  // owns org.freedesktop.secrets; false when it did not come.
  bool start_keyring();
  // Null before start_keyring.
  SpawnedProcess* keyring() const { return m_keyring.get(); }
  bool has_owner(std::string_view name) const;

 private:
  std::filesystem::path m_dir;
  std::string m_address;
  std::unique_ptr<SpawnedProcess> m_daemon;
  std::unique_ptr<SpawnedProcess> m_keyring;
  bool m_ok { false };
};

}  // namespace testing_support
