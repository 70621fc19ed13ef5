#pragma once
// The open-file dialog of the desktop portal
// (org.freedesktop.portal.FileChooser): the desktop's own chooser, also for
// sandboxed programs, answered through a Request object's Response signal.
// Blocks its thread until the user has chosen or cancelled.
//
//   if (auto answer = portal_open_file({"x11:3a00007", "Open", options}, "")) return *answer;
//   ... no portal: another chooser ...

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "loom/platform/services.h"

namespace loom_linux::platform {

struct FileChooserRequest {
  // "x11:" and the window's id in hexadecimal; empty for none.
  std::string parent_window;
  std::string title;
  loom::platform::PathPromptOptions options;
};

// The portal's filters for the accepted types: one per extension, named
// and matched by "*." and the extension, in order; none for folders.
std::vector<std::string> portal_filter_patterns(const loom::platform::PathPromptOptions& options);

// The chosen paths, none when cancelled, or the error of a chooser that
// failed; none at all when no portal on the bus offers a file chooser (no
// bus, no portal, a portal without the interface), so that another
// chooser is tried. `bus_address` empty: the session bus.
std::optional<loom::platform::PathsAnswer> portal_open_file(const FileChooserRequest& request,
                                                            const std::string& bus_address);

}  // namespace loom_linux::platform
