#pragma once
// X11Clipboard: the CLIPBOARD selection, and the PRIMARY one that selected
// text sets and a middle click pastes, through an X11 connection of our
// own, served by a thread of its own, so other clients' requests are
// answered while the main thread is busy. Offers UTF8_STRING, text/plain,
// image/png, image/gif, image/jpeg, image/svg+xml, text/uri-list and two
// private targets (the text's hash and the metadata); large data moves
// in INCR chunks both ways. A read prefers an image, then files, then text,
// and is bounded in time: an owner that never answers gives none.

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loom/platform/clipboard.h"
#include "xstd/result.h"

namespace loom_linux::platform {

// Private targets of this program.
inline constexpr std::string_view kTextHashTarget = "application/x-quorvel-text-hash";
inline constexpr std::string_view kMetadataTarget = "application/x-quorvel-metadata";

// SeaHash (standard initial state) of the text's UTF-8 bytes followed by
// the byte 0xFF: what the text-hash target holds, 8 bytes little-endian.
std::uint64_t clipboard_text_hash(std::string_view text);

// A BMP file from a device-independent bitmap: a 14-byte "BM" header before
// the DIB. None for a DIB shorter than its 40-byte header.
std::optional<std::vector<std::uint8_t>> bmp_from_dib(std::span<const std::uint8_t> dib);

// "file:///a%20b" lines of a text/uri-list as paths; comments, other schemes
// and malformed lines are skipped.
std::vector<std::filesystem::path> paths_from_uri_list(std::string_view uri_list);
std::string uri_list_from_paths(const std::vector<std::filesystem::path>& paths);

// The targets an item is offered under, with their bytes.
struct ClipboardOffer {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> targets;
};
ClipboardOffer offer_of(const loom::platform::ClipboardItem& item);

// The entry of a clipboard offering `targets` (in the owner's order), read
// through `fetch`; image over files over text.
using TargetFetch = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view target)>;
std::optional<loom::platform::ClipboardItem> item_from_targets(const std::vector<std::string>& targets,
                                                              const TargetFetch& fetch);

enum class X11Selection : std::uint8_t { Clipboard = 0, Primary = 1 };

class X11Clipboard {
 public:
  // Opens its own connection to the display; an error without one.
  static xstd::Result<std::unique_ptr<X11Clipboard>> open(std::chrono::milliseconds read_timeout = std::chrono::seconds(2));
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  std::optional<loom::platform::ClipboardItem> read(X11Selection which = X11Selection::Clipboard);
  void write(loom::platform::ClipboardItem item, X11Selection which = X11Selection::Clipboard);
  // Whether this program still owns the selection (another client's copy ends it).
  bool owns_selection(X11Selection which = X11Selection::Clipboard);

  struct State;

 private:
  explicit X11Clipboard(std::shared_ptr<State> state);
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace loom_linux::platform
