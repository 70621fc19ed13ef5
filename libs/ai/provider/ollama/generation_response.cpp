/*
 * Reads generation records from text that may hold several JSON objects one after another. The
 * single-record reader reports the bytes it used, and the piece reader moves on by that count
 * until the text ends or a record fails.
 */
#include "ai/provider/ollama/generation_response.h"

#include "xjson/record.h"

namespace ai::provider::ollama {

XJSON_RECORD(GenerationResponse, "GenerationResponse", XJSON_FIELD(model), XJSON_FIELD(created_at),
             XJSON_FIELD(response), XJSON_FIELD(done), XJSON_FIELD(context), XJSON_FIELD(total_duration),
             XJSON_FIELD(load_duration), XJSON_FIELD(prompt_eval_count), XJSON_FIELD(prompt_eval_duration),
             XJSON_FIELD(eval_count), XJSON_FIELD(eval_duration), XJSON_FIELD(thinking))

xstd::Result<GenerationResponse> read_generation_response(std::string_view text, std::size_t& consumed) {
  return xjson::from_str_prefix<GenerationResponse>(text, consumed);
}

std::vector<GenerationResponse> read_generation_responses(std::string_view piece) {
  std::vector<GenerationResponse> out;
  std::size_t at = 0;
  while (true) {
    while (at < piece.size() && (piece[at] == ' ' || piece[at] == '\n' || piece[at] == '\r' || piece[at] == '\t')) ++at;
    // Tested after the blanks are skipped, so a closing line feed ends the loop instead of being
    // parsed as a broken record.
    if (at >= piece.size()) break;
    std::size_t used = 0;
    auto record = read_generation_response(piece.substr(at), used);
    if (!record) break;
    out.push_back(std::move(record).value());
    // The count is relative to the substring that starts at `at`, so it is added, not assigned.
    at += used;
  }
  return out;
}

}  // namespace ai::provider::ollama
