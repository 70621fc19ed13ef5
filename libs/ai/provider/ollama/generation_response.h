#pragma once
// One record of a streamed Ollama generation: the local server answers with
// a body of JSON objects, one per step, each read as a GenerationResponse.
//
//   std::size_t used = 0;
//   auto record = read_generation_response(body_piece, used);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xjson/codec.h"
#include "xstd/result.h"

namespace ai::provider::ollama {

struct GenerationResponse {
  std::string model;
  // The server's time stamp of this record, kept as text.
  std::string created_at;
  std::string response;
  bool done { false };
  std::optional<std::vector<std::int32_t>> context;
  std::optional<std::uint64_t> total_duration;
  std::optional<std::uint64_t> load_duration;
  std::optional<std::uint64_t> prompt_eval_count;
  std::optional<std::uint64_t> prompt_eval_duration;
  std::optional<std::uint64_t> eval_count;
  std::optional<std::uint64_t> eval_duration;
  std::optional<std::string> thinking;
  bool operator==(const GenerationResponse&) const = default;
};
XJSON_DECLARE_RECORD(GenerationResponse);

// Reads the record at the front of `text` (blanks before it skipped) and sets
// `consumed` to the bytes it took; blanks after it are left.
xstd::Result<GenerationResponse> read_generation_response(std::string_view text, std::size_t& consumed);

// Every record of one received piece of the body, in order. A record that
// fails to read ends the piece: it and whatever followed it are dropped.
std::vector<GenerationResponse> read_generation_responses(std::string_view piece);

}  // namespace ai::provider::ollama
