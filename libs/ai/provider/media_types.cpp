/*
 * Maps a video job's status word to an AsyncStatus and writes such states as diagnostic text. The
 * optional form wraps the plain one, so a waiting job prints as "Some(Awaiting)".
 */
#include "ai/provider/media_types.h"

namespace ai::provider {

std::string AsyncStatus::debug() const {
  if (std::holds_alternative<Initial>(state)) return "Initial";
  if (std::holds_alternative<Awaiting>(state)) return "Awaiting";
  if (std::holds_alternative<Succeeded>(state)) return "Succeeded";
  // With the other three alternatives ruled out above, std::get finds Errored here; a new
  // alternative needs its own test before this line.
  return "Errored(" + xstd::debug_quote(std::get<Errored>(state).message.view()) + ")";
}

AsyncStatus video_job_status(std::string_view status, std::optional<xstd::SharedString> error_message) {
  std::optional<xstd::SharedString> message = std::move(error_message);
  if (status == "succeeded") return AsyncStatus::succeeded();
  if (status == "failed" || status == "canceled")
    return AsyncStatus::errored(message ? std::move(*message) : xstd::SharedString("Video request error"));
  return AsyncStatus::awaiting();
}

std::string optional_status_debug(const std::optional<AsyncStatus>& status) {
  return status ? "Some(" + status->debug() + ")" : "None";
}

}  // namespace ai::provider
