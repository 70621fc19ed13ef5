#pragma once
// ReleaseServer: a loopback release service and archive host for the
// updater's tests. It answers "/release" with the record of what it
// publishes (the version, the archive's address, size, SHA-256 and the
// signature of its throw-away key) and serves the archive at that address;
// a test can spoil any part of it.
//
//   ReleaseServer releases;
//   releases.publish("0.16.0", read_file(archive));
//   settings.release_service_url = releases.url();
//   settings.release_public_key = releases.key().public_key_base64();

#include <optional>
#include <string>
#include <string_view>

#include "testing/http_server.h"
#include "testing/release_archive.h"

namespace testing_support {

// What a published release gets wrong.
struct Spoiled {
  // The record names another digest, or a signature of other bytes.
  bool digest { false };
  bool signature { false };
  // The archive's connection is cut halfway (its full length declared).
  bool cut_short { false };
  // The record names a size that is not the archive's.
  std::optional<std::uint64_t> size;
};

class ReleaseServer {
 public:
  ReleaseServer() = default;

  // The base URL, for the updater's setting.
  std::string url() const { return m_server.url(""); }
  const ReleaseKey& key() const { return m_key; }
  HttpServer& server() { return m_server; }

  // Serves `archive` as the release `version` from now on.
  void publish(std::string_view version, std::string archive, Spoiled spoiled = {});
  // The archive's path on the server.
  static std::string archive_path(std::string_view version);
  // Requests to the path so far.
  std::size_t requests_to(std::string_view path) const;

 private:
  HttpServer m_server;
  ReleaseKey m_key;
};

}  // namespace testing_support
