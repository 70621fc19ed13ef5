#pragma once
// The source of an image element from the text a document gives: a URL or
// a path. A "file://" URL on this machine (no host, or "localhost") is read
// on the blocking pool and becomes the file's bytes with their format and
// hash; anything else stays a remote or named source for the image loader.
//
//   auto task = xfile::image::read_image_source(src, app.background_executor());
//   auto source = co_await task;  // Result<ImageSource>
//   auto shown = xfile::image::shown_image_source(std::move(source));  // the empty image on an error
//
// Only regular files of at most kMaxImageFileBytes are read, so a URL that
// names a device or a pipe cannot hang or exhaust the pool.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "scheduler/task.h"
#include "xfile/detect.h"
#include "xfile/image.h"
#include "xstd/result.h"

namespace xfile::image {

inline constexpr std::uint64_t kMaxImageFileBytes = 256ull * 1024 * 1024;

// A source the image loader resolves itself: the text as given.
struct UriImageSource {
  std::string uri;
};
// A local file read whole.
struct FileImageSource {
  EncodedImageSource encoded;
  FileFormat format { FileFormat::Empty };
};
using ImageSource = std::variant<UriImageSource, FileImageSource>;

// The path of a "file://" URL with an empty or "localhost" host, its
// percent escapes decoded; any other URL is the error "failed to convert
// url to file path: " and the URL.
xstd::Result<std::filesystem::path> file_url_to_path(std::string_view url);

// The blocking work: reads and classifies a file URL; other texts pass as
// they are. Errors: the conversion's, "failed to read image file_path=…",
// "image file too large: file_path=…", "unsupported image format=… …".
xstd::Result<ImageSource> load_image_source(std::string_view text);

// What an image element shows for a read: the source, or the empty image
// when the read failed (logged, never shown as a message).
ImageSource shown_image_source(xstd::Result<ImageSource> read);

// `load_image_source` on a background executor.
template <class Executor>
scheduler::Task<xstd::Result<ImageSource>> read_image_source(std::string text, const Executor& background) {
  return background.spawn(
      [text = std::move(text)]() -> scheduler::Task<xstd::Result<ImageSource>> { co_return load_image_source(text); });
}

}  // namespace xfile::image
