#pragma once
// LocalModelServer: a loopback HTTP server on 127.0.0.1 that speaks the API
// of a local model server as the real one does, answering every chat from
// a small text generator, for trials of the whole program:
//   - Ollama: GET "/api/tags" (the model list), POST "/api/chat": one JSON
//     record a line (application/x-ndjson) while streaming (its default),
//     one record when "stream" is false, 404 {"error": ...} for a model it
//     does not hold;
//   - LM Studio: GET "/api/v0/models" and "/v1/models", POST
//     "/v1/chat/completions": server-sent events ending "data: [DONE]" when
//     "stream" is true, one completion otherwise, 404 {"error": ...} for a
//     model it does not hold, 400 for a body that is no chat request.
// A reply set on the server answers every chat in place of the generator's
// (a long reply for a benchmark). Faults make streams slow (a gap between
// pieces, a pace in bytes a second, or in pieces a second as a model's
// tokens come), cut them short or never end them (valid events for as long as
// the client reads), and make the model list endless, declaring a length
// as large as a server likes.
//
//   LocalModelServer ollama(LocalServerKind::Ollama, {"llama3.2:3b"});
//   provider.set_api_url(ollama.base_url());
//   ... a prompt "show me a table" gets a reply with a markdown table ...
//   ollama.set_faults(slow_then_cut);   // a gap between pieces, then a cut

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/http_server.h"

namespace testing_support {

enum class LocalServerKind : std::uint8_t { Ollama, LMStudio };

// The generator's reply to a prompt: it repeats the prompt, then adds a
// fenced code block when the prompt asks for "code", a markdown table for
// "table", a display formula for "formula" (any case), so a trial can ask
// for each. The same prompt always gets the same reply.
std::string generated_reply(std::string_view prompt);
// The reply cut into the pieces a stream sends: words with the blanks
// before them.
std::vector<std::string> reply_pieces(std::string_view reply);

struct LocalServerFaults {
  // Between two streamed pieces: a slow model.
  std::chrono::milliseconds gap { 0 };
  // After this many pieces the connection closes with the body cut short.
  std::optional<std::size_t> cut_after;
  // Every chat fails with this status and the server's error body.
  std::optional<int> fail_status;
  // A streamed reply never ends: the whole reply comes in one event, again
  // and again, valid events all, until the client leaves.
  bool runaway { false };
  // A streamed reply's bytes are paced to this many a second (0: as fast
  // as the connection takes them).
  std::size_t bytes_per_second { 0 };
  // A streamed reply's pieces are paced to this many a second, each written
  // on its own when its time comes (0: no such pace); the first
  // `unpaced_pieces` go at once, as a long reply already under way.
  std::size_t pieces_per_second { 0 };
  std::size_t unpaced_pieces { 0 };
  // The model list never ends: entries until the client leaves, under this
  // declared length (chunked without one).
  bool endless_list { false };
  std::optional<std::uint64_t> declared_list_bytes;
};

class LocalModelServer {
 public:
  LocalModelServer(LocalServerKind kind, std::vector<std::string> models);
  ~LocalModelServer();
  LocalModelServer(const LocalModelServer&) = delete;
  LocalModelServer& operator=(const LocalModelServer&) = delete;

  // "http://127.0.0.1:<port>": the server URL for the provider.
  std::string base_url() const;
  void set_faults(LocalServerFaults faults);
  // Every chat is answered with this text (none: the generator's reply).
  void set_reply(std::optional<std::string> reply);
  std::vector<ServedRequest> requests() const { return m_server.requests(); }
  std::size_t disconnects() const { return m_server.disconnects(); }
  // The bytes written so far of the replies that are paced, run away or
  // never end.
  std::uint64_t poured_bytes() const { return m_shared->poured.load(); }
  // True once none of those replies is being written any more (their
  // clients left), within `limit`.
  bool wait_for_pours_to_end(std::chrono::milliseconds limit) const;

  struct Shared {
    LocalServerKind kind;
    std::vector<std::string> models;
    std::mutex mutex;
    LocalServerFaults faults;
    std::optional<std::string> reply;
    std::atomic<std::uint64_t> poured { 0 };
    std::atomic<int> pouring { 0 };
  };

 private:
  std::shared_ptr<Shared> m_shared;
  HttpServer m_server;
};

}  // namespace testing_support
