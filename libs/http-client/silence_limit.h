#pragma once
// SilenceLimit: for a reply that arrives for as long as it takes (a model's
// streamed answer, a download), the longest time the server may send
// nothing; it takes the place of the client's overall time limit, which
// would cut a long answer still arriving. Attached to a request as an
// extension; without one the overall limit applies.
//
//   request.extensions.insert(SilenceLimit {});  // 60 seconds

#include <chrono>

namespace http_client {

struct SilenceLimit {
  std::chrono::milliseconds duration { std::chrono::seconds(60) };

  friend bool operator==(SilenceLimit, SilenceLimit) = default;
};

}  // namespace http_client
