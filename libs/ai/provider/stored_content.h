#pragma once
// Storing generated content: the parts of a provider's result that cannot
// be kept in a message (a remote URL that expires, base64 text, the bytes
// of an answer body) become files in the application's files folder, and a
// File part takes each one's place.
//
//   CO_TRY(co_await compute_response_content(response, provider.http_client(), files_dir));
//   // response.content: Text and File parts only, in the order given
//
// Every stored file gets a fresh random name with the extension of its
// detected type. A file is written under a temporary name in the same
// folder and renamed into place only once it is complete, so a failed
// download or an undecodable payload leaves nothing behind. A name that a
// server suggests (Content-Disposition) is kept only as the part's display
// name, cut to one plain file name; it never takes part in a path. Stored
// files are the user's alone (mode 0600).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ai/message_content.h"
#include "ai/provider/media_types.h"
#include "http-client/async_body.h"
#include "http-client/header_map.h"
#include "http-client/http_client.h"
#include "scheduler/task.h"
#include "xstd/result.h"

namespace ai::provider {

// The largest generated file a download stores. A body that goes past it
// stops the download with an error and leaves no file, so a server that
// never ends its body cannot fill the disk.
inline constexpr std::uint64_t kMaxImageDownloadBytes = 100ull * 1024 * 1024;  // 100 MiB
inline constexpr std::uint64_t kMaxVideoDownloadBytes = 2ull * 1024 * 1024 * 1024;  // 2 GiB

// Replaces every in-memory file part of `response.content` by a File part.
// A part that cannot be stored fails the whole content with its error: the
// files stored before it are removed and the content is left empty, so a
// lost image never passes for a complete answer. A text content or no
// content is left as it is.
scheduler::Task<xstd::Result<void>> compute_response_content(ImageGenerationResponse& response,
                                               std::shared_ptr<http_client::HttpClient> client,
                                               std::filesystem::path files_dir);

// One part: RemoteFile is downloaded (redirects followed, at most
// kMaxImageDownloadBytes), Base64File decoded, BytesFile written; the stored
// file's File part, or the error.
// Text, File and Link parts come back unchanged.
scheduler::Task<xstd::Result<Part>> write_response_part_file(Part part, std::shared_ptr<http_client::HttpClient> client,
                                                             std::filesystem::path files_dir);

// GET of `url` (redirects followed, with `authorization` when given) into a
// new file of at most `max_bytes`. The transfer may take as long as the
// server keeps sending (it fails after a minute without a byte). A status
// outside 200 to 299 fails with "failed to download remote file from <url>,
// status=<status text>"; a larger body with "file download stopped: the
// file is larger than 100 MiB" (naming the cap).
scheduler::Task<xstd::Result<File>> download_file(std::shared_ptr<http_client::HttpClient> client, std::string url,
                                                  std::optional<http_client::HeaderValue> authorization,
                                                  std::filesystem::path files_dir, std::uint64_t max_bytes);

// The body, streamed into a new file of at most `max_bytes`.
scheduler::Task<xstd::Result<File>> store_body(http_client::AsyncBody body, std::filesystem::path files_dir,
                                               std::uint64_t max_bytes,
                                               std::optional<std::string> display_name = std::nullopt);
// Bytes already in memory, written into a new file.
xstd::Result<File> store_bytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& files_dir);

// A name suggested by a server, cut to one plain file name: the text after
// the last "/" or "\", cleaned as a name is for showing
// (xstd::string_utf::clean_name: no control characters or direction
// overrides, no blanks at the ends), without dots at the ends, at most 255
// bytes; none when it is not UTF-8 or nothing usable is left.
std::optional<std::string> safe_file_name(std::string_view suggested);
// The file name of a Content-Disposition value ("attachment; filename=\"a.png\""), unchecked.
std::optional<std::string> content_disposition_file_name(std::string_view value);

}  // namespace ai::provider
