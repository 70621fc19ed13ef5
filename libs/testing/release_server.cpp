#include "testing/release_server.h"

#include <memory>

namespace testing_support {

std::string ReleaseServer::archive_path(std::string_view version) {
  return "/archives/quorvel-ai-chat-" + std::string(version) + "-linux-x86_64.tar.gz";
}

void ReleaseServer::publish(std::string_view version, std::string archive, Spoiled spoiled) {
  const std::string path = archive_path(version);
  const std::string digest = spoiled.digest ? sha256_hex(archive + "spoiled") : sha256_hex(archive);
  const std::string signature = spoiled.signature ? m_key.sign_base64(archive + "spoiled") : m_key.sign_base64(archive);
  const std::uint64_t size = spoiled.size ? *spoiled.size : archive.size();
  m_server.route("GET", "/release",
                 Reply::json("{\"appVersion\":\"" + std::string(version) + "\",\"url\":\"" + m_server.url(path) +
                             "\",\"size\":" + std::to_string(size) + ",\"sha256\":\"" + digest +
                             "\",\"signature\":\"" + signature + "\"}"));
  if (!spoiled.cut_short) {
    Reply reply = Reply::text(std::move(archive));
    reply.content_type = "application/gzip";
    m_server.route("GET", path, std::move(reply));
    return;
  }
  auto bytes = std::make_shared<std::string>(std::move(archive));
  m_server.route("GET", path, [bytes](const ServedRequest&) {
    Reply reply = Reply::streamed(
        [bytes](ReplyStream& out) {
          out.write(std::string_view(*bytes).substr(0, bytes->size() / 2));
          out.abort();
        },
        "application/gzip");
    reply.content_length = bytes->size();
    return reply;
  });
}

std::size_t ReleaseServer::requests_to(std::string_view path) const {
  std::size_t n = 0;
  for (const auto& r : m_server.requests())
    if (r.path == path) ++n;
  return n;
}

}  // namespace testing_support
