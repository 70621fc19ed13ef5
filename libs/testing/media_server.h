#pragma once
// MediaServer: a loopback HTTP server on 127.0.0.1 that plays the image and
// video APIs of the providers for end-to-end tests: fixed JSON answers to
// creation requests, status answers that change from one check to the
// next, and downloads of exact bytes.
//
//   MediaServer server;
//   server.answer("POST", "/v1/videos", Reply::json(R"({"id":"video_1"})"));
//   server.answer_in_turn("GET", "/v1/videos/video_1", {Reply::json(R"({"status":"queued"})"),
//                                                       Reply::json(R"({"status":"completed"})")});
//   server.serve_bytes("/v1/videos/video_1/content", mp4_bytes, "video/mp4");
//   provider.set_api_url(server.base_url());

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server.h"

namespace testing_support {

class MediaServer {
 public:
  MediaServer() = default;
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // "http://127.0.0.1:<port>": the API base URL for the provider.
  std::string base_url() const { return m_server.url(""); }
  std::string url(std::string_view path) const { return m_server.url(path); }

  // The same reply to every request of that method and path.
  void answer(std::string method, std::string path, Reply reply);
  // Replies made per request.
  void answer(std::string method, std::string path, HttpServer::Handler handler);
  // The replies one by one; the last one answers every later request.
  void answer_in_turn(std::string method, std::string path, std::vector<Reply> replies);
  // GET of `path` answers exactly these bytes.
  void serve_bytes(std::string path, std::string bytes, std::string content_type = "application/octet-stream",
                   HeaderList headers = {});

  std::vector<ServedRequest> requests() const { return m_server.requests(); }
  // The requests of that method and path, in order.
  std::vector<ServedRequest> requests_to(std::string_view method, std::string_view path) const;

 private:
  HttpServer m_server;
};

// Bytes that detect as a PNG image, a JPEG image and an MP4 video, each
// followed by `tail` (any bytes) so that files differ.
std::string png_bytes(std::string_view tail);
std::string jpeg_bytes(std::string_view tail);
std::string mp4_bytes(std::string_view tail);

}  // namespace testing_support
