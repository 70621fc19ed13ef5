#pragma once
// The records of a streamed Ollama generation, piece by piece as the body
// arrives. The server writes one JSON record per line; every piece of the
// body yields the records of the lines it completes, in order.
//
//   GenerationChunks chunks(std::move(response.body));
//   for (;;) {
//     auto next = co_await chunks.next();
//     auto records = CO_TRY(std::move(next));   // "Failed to read response: ..." on a body failure
//     if (!records) break;                      // the end of the body
//     for (auto& r : *records) append(r.response);
//   }
//
// A line cut between two pieces is kept until its end arrives, so no record
// is lost to the way the network splits the body. A line {"error": "..."}
// (the server failing in the middle of a generation) ends the stream with
// that text as its error; any other line that is not a record ends it with
// "API error: Invalid response format". The records before such a line are
// still handed out; the error comes with the next call. A line that grows
// past 64 MiB without its end ends the stream with "Unexpected error: stream
// line longer than 64 MiB", as in the other decoders.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/ollama/generation_response.h"
#include "http-client/async_body.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider::ollama {

// Splits received bytes into lines and reads each complete line.
class GenerationLineReader {
 public:
  // The records of the lines that `piece` completes, up to the first line
  // that is no record; the error of that line when no record came before it.
  xstd::Result<std::vector<GenerationResponse>> feed(std::string_view piece);
  // The records of a last line without a line feed.
  xstd::Result<std::vector<GenerationResponse>> finish();
  // The error of a line that followed the records last handed out.
  std::optional<xstd::Error> take_failure();

 private:
  xstd::Result<std::vector<GenerationResponse>> read_lines(std::string_view text);

  std::string m_partial;
  std::optional<xstd::Error> m_failure;
};

class GenerationChunks {
 public:
  explicit GenerationChunks(http_client::AsyncBody body) : m_body(std::move(body)) {}

  // The records of the next piece of the body (possibly none); nullopt at
  // the end. After an error the stream has ended.
  scheduler::Task<xstd::Result<std::optional<std::vector<GenerationResponse>>>> next();

 private:
  http_client::AsyncBody m_body;
  GenerationLineReader m_lines;
  bool m_done { false };
};

}  // namespace ai::provider::ollama
