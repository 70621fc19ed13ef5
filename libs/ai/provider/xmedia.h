#pragma once
// Pieces shared by the image and video requests of every provider: sending
// through the provider's client, reading a success body as text, the input
// image of a content.

#include <optional>
#include <string>
#include <string_view>

#include "ai/message_content.h"
#include "ai/provider/provider.h"
#include "http-client/header_map.h"
#include "http-client/request.h"
#include "http-client/response.h"
#include "scheduler/task.h"
#include "xjson/value.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace ai::provider::xmedia {

// Sends through the provider's client; a transport failure is the client's error.
scheduler::Task<xstd::Result<http_client::Response>> send(const Provider& provider, http_client::Request request);

// The whole body as UTF-8 text ("stream did not contain valid UTF-8").
scheduler::Task<xstd::Result<std::string>> read_text(http_client::Response& response);

// A failed creation request: the provider's message (ResponseError shape,
// or Replicate's), or the status text.
scheduler::Task<xstd::Error> failure_error(http_client::Response response, bool replicate_shape);

// The URL of the first RemoteFile part; none for a text content.
std::optional<xstd::SharedString> first_remote_file_url(const Content& content);

// A string member of a JSON object text, or none when absent or not a string.
std::optional<std::string> string_member(const xjson::Value& object, std::string_view key);

}  // namespace ai::provider::xmedia
