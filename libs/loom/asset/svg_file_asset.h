#pragma once
// SvgFileAsset: an SVG document given by filesystem path, read whole on the
// background executor; the SVG element draws it. The output is the file's
// bytes, shared, or the I/O error.
//
//   auto bytes = asset::poll_asset<asset::SvgFileAsset>(window, path, app);

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "loom/executor/executor.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace loom::app {
class App;
}

namespace loom::asset {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The whole file at `path`, or the operating system's error.
xstd::Result<std::vector<std::uint8_t>> read_whole_file(std::string_view path);

struct SvgFileAsset {
  using Source = xstd::SharedString;
  using Output = xstd::Result<SharedBytes>;
  static std::uint64_t hash(const Source& path);
  static executor::Task<Output> load(Source path, app::App& app);
};

}  // namespace loom::asset
