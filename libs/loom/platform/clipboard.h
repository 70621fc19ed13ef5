#pragma once
// ClipboardItem: what copy and paste move between the framework and the
// system clipboard: text with an optional metadata text that only this
// program reads back, an encoded image, or a list of file paths. A read
// yields one entry; a write uses the first.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "loom/image/image_format.h"

namespace loom::platform {

struct ClipboardString {
  std::string text;
  std::optional<std::string> metadata;
  friend bool operator==(const ClipboardString&, const ClipboardString&) = default;
};

struct ClipboardImage {
  image::ImageFormat format { image::ImageFormat::Png };
  std::vector<std::uint8_t> bytes;
  // Identifies the bytes within this process only (clipboard_image_id).
  std::uint64_t id { 0 };
  friend bool operator==(const ClipboardImage&, const ClipboardImage&) = default;
};

struct ClipboardPaths {
  std::vector<std::filesystem::path> paths;
  friend bool operator==(const ClipboardPaths&, const ClipboardPaths&) = default;
};

using ClipboardEntry = std::variant<ClipboardString, ClipboardImage, ClipboardPaths>;

struct ClipboardItem {
  std::vector<ClipboardEntry> entries;
  friend bool operator==(const ClipboardItem&, const ClipboardItem&) = default;

  static ClipboardItem text(std::string text, std::optional<std::string> metadata = std::nullopt) {
    return {{ClipboardString {std::move(text), std::move(metadata)}}};
  }
  static ClipboardItem image(image::ImageFormat format, std::vector<std::uint8_t> bytes);
  static ClipboardItem paths(std::vector<std::filesystem::path> paths) { return {{ClipboardPaths {std::move(paths)}}}; }
};

// The 64-bit multiplicative hash (constant 0xf1357aea2e62a9c5) of the bytes.
std::uint64_t clipboard_image_id(std::span<const std::uint8_t> bytes);

}  // namespace loom::platform
