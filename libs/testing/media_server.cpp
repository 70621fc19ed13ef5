/*
 * Turns each setup call into one route on a loopback server, holding a fixed reply or a handler
 * run for each request. Requests can be read back filtered by method and path, and the byte
 * builders supply small media bodies to serve.
 */
#include "testing/media_server.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace testing_support {

void MediaServer::answer(std::string method, std::string path, Reply reply) {
  m_server.route(std::move(method), std::move(path), std::move(reply));
}

void MediaServer::answer(std::string method, std::string path, HttpServer::Handler handler) {
  m_server.route(std::move(method), std::move(path), std::move(handler));
}

void MediaServer::answer_in_turn(std::string method, std::string path, std::vector<Reply> replies) {
  struct Turns {
    std::mutex mutex;
    std::vector<Reply> replies;
    std::size_t next { 0 };
  };
  // The handler shares ownership of this state, so the position outlives this call and advances
  // from request to request under the lock.
  auto turns = std::make_shared<Turns>();
  turns->replies = std::move(replies);
  m_server.route(std::move(method), std::move(path), [turns](const ServedRequest&) {
    std::lock_guard lock(turns->mutex);
    if (turns->replies.empty()) return Reply::text("no reply", 500);
    // Two replies give indexes 0, 1, 1, 1. The empty case must return first, since size() - 1
    // would wrap around.
    std::size_t index = std::min(turns->next, turns->replies.size() - 1);
    ++turns->next;
    return turns->replies[index];
  });
}

void MediaServer::serve_bytes(std::string path, std::string bytes, std::string content_type, HeaderList headers) {
  Reply reply;
  reply.body = std::move(bytes);
  reply.content_type = std::move(content_type);
  reply.headers = std::move(headers);
  m_server.route("GET", std::move(path), std::move(reply));
}

std::vector<ServedRequest> MediaServer::requests_to(std::string_view method, std::string_view path) const {
  std::vector<ServedRequest> out;
  for (auto& request : m_server.requests())
    if (request.method == method && request.path == path) out.push_back(std::move(request));
  return out;
}

std::string png_bytes(std::string_view tail) {
  // The explicit length keeps the zero bytes, at the first of which the string would otherwise
  // end.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
  bytes.append(tail);
  return bytes;
}

std::string jpeg_bytes(std::string_view tail) {
  std::string bytes("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
  bytes.append(tail);
  return bytes;
}

std::string mp4_bytes(std::string_view tail) {
  // Split in two because "\x18f" would read as one longer hex escape. 0x18 is 24, the literal's
  // length, so the tail falls after this box.
  std::string bytes("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom", 24);
  bytes.append(tail);
  return bytes;
}

}  // namespace testing_support
