/*
 * Turns generated or downloaded content into files in a local folder. compute_response_content
 * passes the parts of a response to write_response_part_file, which sends remote parts through
 * download_file and store_body, and base64 or raw bytes through store_bytes. Both ways end in
 * PendingFile, which writes under a temporary name and must be committed for the file to stay. The
 * type is detected from the first bytes, and a name suggested by the server serves only for
 * display, never as the path.
 */
#include "ai/provider/stored_content.h"

#include <system_error>
#include <vector>

#include "ai/provider/xmedia.h"
#include "ai/provider/xresponse/response_error.h"
#include "http-client/redirect_policy.h"
#include "http-client/request.h"
#include "http-client/silence_limit.h"
#include "xfile/atomic_file.h"
#include "xfile/xfile.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"
#include "xstd/uuid.h"

namespace ai::provider {

namespace {

constexpr const char* kStoredContentTarget = "ai::provider::stored_content";

// The head without a character cut off at its end, so that a text file whose
// head ends inside a character still reads as text.
std::span<const std::uint8_t> complete_utf8_prefix(std::span<const std::uint8_t> head) {
  std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
  return head.first(xstd::string_utf::without_cut_char(text));
}

// A file being written under a temporary name in the files folder. `commit`
// renames it to a fresh random name with the extension of its detected
// type; a file never committed is removed.
class PendingFile {
 public:
  static xstd::Result<PendingFile> create(const std::filesystem::path& dir) {
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(dir, ec);
    if (ec) return xstd::error("files folder cannot be created: " + ec.message());
    // Placed in the same folder as the final file, so that the rename in commit stays within one
    // file system.
    auto file = xfile::atomic_file::AtomicFile::create(dir / ".download");
    if (!file) return xstd::Error::from_errno("temporary file cannot be created", file.error().os_code());
    return PendingFile(dir, std::move(file).value());
  }

  xstd::Result<void> write(std::span<const std::uint8_t> bytes) {
    // Gathers the head across calls, since a single chunk may be too short for detection. If 10
    // bytes are still missing and 64 arrive, `take` is 10.
    if (m_head.size() < xfile::kMaxDetectBytes) {
      std::size_t take = std::min(bytes.size(), xfile::kMaxDetectBytes - m_head.size());
      m_head.insert(m_head.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    }
    if (auto written = m_file.write(bytes); !written)
      return xstd::Error::from_errno("file cannot be written", written.error().os_code());
    m_size += bytes.size();
    return xstd::ok();
  }

  xstd::Result<File> commit(std::optional<std::string> display_name) {
    std::span<const std::uint8_t> head(m_head);
    // Trims only when the file goes on past the head. In a file that fits into the head, a broken
    // last character is real content and must count in the detection.
    if (m_size > m_head.size()) head = complete_utf8_prefix(head);
    xfile::FileFormat format = xfile::xfile_format(head);
    auto stored = xfile::file_format_extension(m_dir / xstd::random_uuid_v4(), format);
    xfile::StoredName name = TRY(std::move(stored));
    if (auto committed = m_file.commit(name.path); !committed) {
      const int code = committed.error().os_code();
      // The wording depends on the message text of AtomicFile, so a change to that prefix there
      // changes the error reported here.
      if (committed.error().message().starts_with("replace "))
        return xstd::error("file cannot be stored: " + std::error_code(code, std::generic_category()).message());
      return xstd::Error::from_errno("file cannot be written", code);
    }
    XLOG_DEBUG(kStoredContentTarget, "file_type={}", xfile::file_type_name(name.file_type));
    XLOG_DEBUG(kStoredContentTarget, "file_path={}", name.path.string());
    File file;
    file.path = xstd::SharedString(name.path.string());
    if (display_name) file.name = xstd::SharedString(std::move(*display_name));
    // The cast keeps the number, so FileType and the xfile enumeration must number their types
    // alike.
    file.file_type = static_cast<FileType>(name.file_type);
    return file;
  }

 private:
  PendingFile(std::filesystem::path dir, xfile::atomic_file::AtomicFile file)
      : m_dir(std::move(dir)), m_file(std::move(file)) {}

  std::filesystem::path m_dir;
  xfile::atomic_file::AtomicFile m_file;
  // The first bytes written, at most xfile::kMaxDetectBytes, kept so that commit need not read the
  // file back.
  std::vector<std::uint8_t> m_head;
  // Counts all bytes written; a value above m_head.size() means the head is only the beginning of
  // the file.
  std::uint64_t m_size { 0 };
};

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// Shared by the check of the declared length and the count of received bytes, so both report the
// same text.
xstd::Error too_large(std::uint64_t max_bytes) {
  return xstd::Error("file download stopped: the file is larger than " + http_client::size_text(max_bytes));
}

}  // namespace

std::optional<std::string> safe_file_name(std::string_view suggested) {
  // Both separators count on every platform, so "../a\b.png" comes down to "b.png".
  std::size_t cut = suggested.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? suggested : suggested.substr(cut + 1);
  if (!xstd::string_utf::is_valid_utf8(last)) return std::nullopt;
  std::string name = xstd::string_utf::clean_name(last);
  std::size_t begin = name.find_first_not_of(" .");
  // Nothing is left of an empty name or of one made only of dots and spaces, such as "..".
  if (begin == std::string::npos) return std::nullopt;
  std::size_t end = name.find_last_not_of(" .");
  // For " ..report.pdf. " begin is 3 and end is 12, so 10 characters remain: "report.pdf".
  name = name.substr(begin, end - begin + 1);
  // The limit is in bytes, so the cut goes through slice_char_boundaries to avoid splitting a
  // character.
  if (name.size() > 255) name = std::string(xstd::string_utf::slice_char_boundaries(name, 0, 255));
  if (name.empty()) return std::nullopt;
  return name;
}

// Returns the name as the header gives it, folders included, so it has to pass through
// safe_file_name before use.
std::optional<std::string> content_disposition_file_name(std::string_view value) {
  constexpr std::string_view kKey = "filename=";
  std::size_t at = 0;
  while ((at = value.find(kKey, at)) != std::string_view::npos) {
    // Skip "filename*=" and keys that merely end in "filename".
    if (at > 0 && value[at - 1] != ' ' && value[at - 1] != ';') {
      // Moves past the rejected match; otherwise find would return the same position forever.
      at += kKey.size();
      continue;
    }
    std::string_view rest = value.substr(at + kKey.size());
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      std::size_t close = rest.find('"');
      // Without a closing quote `close` is npos, and the whole rest is taken.
      return std::string(rest.substr(0, close));
    }
    return std::string(rest.substr(0, rest.find(';')));
  }
  return std::nullopt;
}

xstd::Result<File> store_bytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& files_dir) {
  auto created = PendingFile::create(files_dir);
  PendingFile file = TRY(std::move(created));
  // If this fails, the return destroys `file` uncommitted.
  TRY(file.write(bytes));
  return file.commit(std::nullopt);
}

scheduler::Task<xstd::Result<File>> store_body(http_client::AsyncBody body, std::filesystem::path files_dir,
                                               std::uint64_t max_bytes, std::optional<std::string> display_name) {
  auto created = PendingFile::create(files_dir);
  PendingFile file = CO_TRY(std::move(created));
  std::uint64_t stored = 0;
  for (;;) {
    auto next = co_await body.next_chunk();
    auto chunk = CO_TRY(std::move(next).context("file download failed"));
    // No chunk means the end of the body, and only then is the file committed.
    if (!chunk) break;
    // Counted before the write, so the chunk that crosses the limit never reaches the disk. With a
    // limit of 10, chunks of 6 and 4 are stored, while 6 and 5 stop at 11.
    stored += chunk->size();
    // The pending file goes with `file`: nothing of a cut download stays.
    if (stored > max_bytes) co_return too_large(max_bytes);
    CO_TRY(file.write(bytes_of(*chunk)));
  }
  co_return file.commit(std::move(display_name));
}

scheduler::Task<xstd::Result<File>> download_file(std::shared_ptr<http_client::HttpClient> client, std::string url,
                                                  std::optional<http_client::HeaderValue> authorization,
                                                  std::filesystem::path files_dir, std::uint64_t max_bytes) {
  if (!client) co_return xstd::error("http client is not provided");
  http_client::RequestBuilder builder;
  // A large file over a slow line may take long: only silence ends it.
  builder.method("GET").uri(url).extension(http_client::RedirectPolicy::always()).extension(http_client::SilenceLimit {});
  if (authorization) builder.header("Authorization", std::move(*authorization));
  auto built = builder.body(http_client::AsyncBody());
  http_client::Request request = CO_TRY(std::move(built));
  auto sent = co_await client->send(std::move(request));
  http_client::Response response = CO_TRY(std::move(sent));
  if (!response.is_success())
    co_return xstd::error("failed to download remote file from " + url +
                          ", status=" + xresponse::status_text(response.status));
  // Saves reading a body that announces itself as too large. The header may be absent or wrong, so
  // store_body still counts the bytes that arrive.
  if (auto declared = http_client::content_length(response.headers); declared && *declared > max_bytes) co_return too_large(max_bytes);
  std::optional<std::string> name;
  // A missing header or an unusable name only leaves the display name empty; the download goes on.
  if (const auto* disposition = response.headers.get("Content-Disposition"))
    if (auto suggested = content_disposition_file_name(disposition->bytes())) name = safe_file_name(*suggested);
  co_return co_await store_body(std::move(response.body), std::move(files_dir), max_bytes, std::move(name));
}

scheduler::Task<xstd::Result<Part>> write_response_part_file(Part part, std::shared_ptr<http_client::HttpClient> client,
                                                             std::filesystem::path files_dir) {
  if (auto* remote = std::get_if<RemoteFilePart>(&part)) {
    // Passes no authorization, so the host of the remote file gets no Authorization header.
    auto stored = co_await download_file(std::move(client), remote->remote_file.url.into_string(), std::nullopt,
                                         std::move(files_dir), kMaxImageDownloadBytes);
    File file = CO_TRY(std::move(stored));
    co_return Part(FilePart { std::move(file) });
  }
  if (auto* base64 = std::get_if<Base64FilePart>(&part)) {
    auto decoded = xfile::base64_decode_to_vec(base64->base64_file.base64.view());
    std::vector<std::uint8_t> bytes = CO_TRY(std::move(decoded).context("generated file is not valid base64"));
    auto stored = store_bytes(bytes, files_dir);
    File file = CO_TRY(std::move(stored));
    co_return Part(FilePart { std::move(file) });
  }
  if (auto* raw = std::get_if<BytesFilePart>(&part)) {
    auto stored = store_bytes(raw->bytes_file.bytes, files_dir);
    File file = CO_TRY(std::move(stored));
    co_return Part(FilePart { std::move(file) });
  }
  // Other parts, among them those that already are a FilePart, pass through unchanged.
  co_return std::move(part);
}

// The task keeps only a reference to `response`, so the caller must keep it alive until the task
// ends.
scheduler::Task<xstd::Result<void>> compute_response_content(ImageGenerationResponse& response,
                                                             std::shared_ptr<http_client::HttpClient> client,
                                                             std::filesystem::path files_dir) {
  // Taken out first, so after an error the response has no content instead of parts that were
  // partly moved away.
  std::optional<Content> content = std::exchange(response.content, std::nullopt);
  if (!content) co_return xstd::ok();
  if (content->is_text()) {
    response.content = std::move(content);
    co_return xstd::ok();
  }
  std::vector<Part> kept;
  // Files written during this call, to be removed if a later part fails.
  std::vector<std::filesystem::path> stored;
  // NOTE: the writes run one after another in this task; the kept parts keep the input order.
  for (Part& part : std::get<std::vector<Part>>(*content)) {
    // Remote parts count too, despite the name: it marks the parts whose files are created here. A
    // part that came in as a FilePart is left out, so the cleanup never deletes a file that
    // existed before. It is worked out now because `part` is moved from below.
    const bool in_memory = std::holds_alternative<RemoteFilePart>(part) || std::holds_alternative<Base64FilePart>(part) ||
                           std::holds_alternative<BytesFilePart>(part);
    // The client and folder are copied for each part, since the next round needs them again.
    auto write = write_response_part_file(std::move(part), client, files_dir);
    auto written = co_await write;
    if (written.is_error()) {
      for (const auto& path : stored) {
        std::error_code ignored;
        // A failed removal is ignored so that the caller gets the error that stopped the work.
        std::filesystem::remove(path, ignored);
      }
      co_return std::move(written).error();
    }
    Part stored_part = std::move(written).value();
    if (in_memory) {
      if (const auto* file = std::get_if<FilePart>(&stored_part)) stored.emplace_back(std::string(file->file.path.view()));
    }
    kept.push_back(std::move(stored_part));
  }
  // Reached only when every part went through, so the response gets the full list or none.
  response.content = Content(std::move(kept));
  co_return xstd::ok();
}

}  // namespace ai::provider
