#pragma once
// The bundled icon files as the application's assets, remembering which
// paths were loaded, so that a test sees which glyphs a frame drew.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "bundled-icons/bundled_icons.h"
#include "loom/asset/asset_source.h"

namespace title_bar::tests {

class RecordingIconAssets final : public loom::asset::AssetSource {
 public:
  xstd::Result<std::optional<loom::asset::AssetBytes>> load(std::string_view path) const override {
    {
      std::lock_guard lock(m_mutex);
      m_loaded.insert(std::string(path));
    }
    auto bytes = bundled_icons::find(path);
    if (!bytes) return std::optional<loom::asset::AssetBytes>();
    return loom::asset::AssetBytes {*bytes, nullptr};
  }
  xstd::Result<std::vector<xstd::SharedString>> list(std::string_view) const override {
    return std::vector<xstd::SharedString>();
  }
  bool loaded(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return m_loaded.count(path) != 0;
  }

 private:
  mutable std::mutex m_mutex;
  mutable std::set<std::string> m_loaded;
};

}  // namespace title_bar::tests
