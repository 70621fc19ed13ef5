/*
 * Reads a whole file into memory with blocking stdio calls and hands the bytes out behind a shared
 * pointer, or the I/O error as the result.
 */
#include "loom/asset/svg_file_asset.h"

#include <cerrno>
#include <cstdio>

#include "loom/element/element_id.h"

namespace loom::asset {

xstd::Result<std::vector<std::uint8_t>> read_whole_file(std::string_view path) {
  std::FILE* file = std::fopen(std::string(path).c_str(), "rb");
  if (!file) return xstd::Error::from_errno("", errno);
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + n);
    // A short read means end of file or an error; a file of exactly 65536 bytes takes a second
    // read, of 0.
    if (n < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  // Taken before fclose, which may overwrite errno.
  const int code = errno;
  std::fclose(file);
  // fread need not set errno, so a 0 becomes EIO.
  if (failed) return xstd::Error::from_errno("", code ? code : EIO);
  return bytes;
}

std::uint64_t SvgFileAsset::hash(const Source& path) {
  element::FxHasher hasher;
  hasher.write_text(path.view());
  return hasher.finish();
}

executor::Task<SvgFileAsset::Output> SvgFileAsset::load(Source path, app::App&) {
  auto bytes = read_whole_file(path.view());
  if (bytes.is_error()) co_return std::move(bytes).error();
  co_return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes).value());
}

}  // namespace loom::asset
