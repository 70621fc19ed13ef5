// The services of SdlPlatform: shell, restart, dialogs, video and the
// clipboard.

#include <SDL2/SDL.h>
#include <unistd.h>

#include "loom-linux/platform/portal_file_chooser.h"
#include "loom-linux/platform/portal_settings.h"
#include "loom-linux/platform/log_targets.h"
#include "loom-linux/platform/sdl_platform.h"
#include "loom-linux/platform/sdl_window.h"
#include "loom-linux/platform/x11_clipboard.h"
#include "loom-linux/platform/x11_window_requests.h"
#include "video/open_video.h"
#include "xlog/xlog.h"

namespace loom_linux::platform {

namespace {

// The folder a chooser without one opens in.
std::filesystem::path home_folder() {
  // An unset HOME and an empty one are treated alike: both fall back to the current directory.
  const char* home = std::getenv("HOME");
  return home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
}

// The first chooser the desktop has: the portal's, then zenity, then
// kdialog; the "none found" error without any.
loom::platform::PathsAnswer open_in_first_chooser(const ShellPrograms& programs, const FileChooserRequest& request,
                                                  const std::string& bus_address) {
  // Whatever answer the portal gives ends the search, so no second dialog follows it. The programs
  // below are tried only when it gives none.
  if (auto answer = portal_open_file(request, bus_address)) return std::move(*answer);
  // The order here is the order of preference. Both command lines are built before either program
  // runs.
  const std::vector<std::vector<std::string>> commands {open_dialog_command(programs, request.options),
                                                        kdialog_open_command(programs, request.options, home_folder())};
  for (const auto& command : commands) {
    // Only a failed run moves on to the next program. Once one has given output, its parsed result
    // is final, even if that result is an error or holds no paths.
    auto output = run_captured(command);
    if (!output) {
      XLOG_DEBUG(kPlatformLog, "{}", output.error().message());
      continue;
    }
    return parse_dialog_output(*output);
  }
  return xstd::error(std::string(kNoFileChooser));
}

}  // namespace

// The coroutine takes its values as parameters because they are copied into its frame, while
// captures would die with the temporary lambda. The view is turned into a string for the same
// reason: the task may run after the caller's text is gone. Failures are only logged; the caller
// learns nothing of them.
void SdlPlatform::open_url(std::string_view url) {
  if (url.empty()) return;
  m_shared->executors.background
      .spawn([](ShellPrograms programs, std::string url) -> loom::executor::Task<void> {
        if (auto opened = shell_open(programs, url); !opened) {
          XLOG_ERROR(kPlatformLog, "{}", std::move(opened).error().with_context("Opening url: " + url).display_chain());
        }
        co_return;
      }(m_options.programs, std::string(url)))
      .detach();
}

void SdlPlatform::open_with_system(const std::filesystem::path& path) {
  if (path.empty()) return;
  m_shared->executors.background
      .spawn([](ShellPrograms programs, std::filesystem::path path) -> loom::executor::Task<void> {
        if (auto opened = shell_open(programs, path.string()); !opened) {
          XLOG_ERROR(kPlatformLog, "{}",
                     std::move(opened).error().with_context("Opening " + path.string() + " with system").display_chain());
        }
        co_return;
      }(m_options.programs, path))
      .detach();
}

// Returns before the file manager is asked. The programs and the path travel as coroutine
// parameters, so the task doesn't depend on the platform object or the caller's path.
void SdlPlatform::reveal_path(const std::filesystem::path& path) {
  if (path.empty()) return;
  m_shared->executors.background
      .spawn([](ShellPrograms programs, std::filesystem::path path) -> loom::executor::Task<void> {
        if (auto shown = reveal_in_file_manager(programs, path); !shown) {
          XLOG_ERROR(kPlatformLog, "{}",
                     std::move(shown)
                         .error()
                         .with_context("Revealing path " + path.string() + " in file manager")
                         .display_chain());
        }
        co_return;
      }(m_options.programs, path))
      .detach();
}

// Reads the kernel's link to the running executable. On failure the result is an empty string,
// which restart takes as a reason to do nothing.
std::string SdlPlatform::app_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    XLOG_ERROR(kPlatformLog, "unable to read the program's path: {}", ec.message());
    return {};
  }
  return path.string();
}

// The work is queued on the foreground executor because the window map belongs to the main thread.
// The task holds its own reference to the shared state, so that state stays alive until it has
// run.
void SdlPlatform::activate(bool ignoring_other_apps) {
  m_shared->executors.foreground
      .spawn([](std::shared_ptr<PlatformShared> shared, bool ignoring_other_apps) -> loom::executor::Task<void> {
        std::vector<SDL_Window*> shown;
        SDL_Window* front = nullptr;
        // Windows still waiting for their first frame come up in front as
        // they are mapped, the newest with the keyboard.
        std::vector<SdlWindow*> coming;
        // The map is walked in ascending window id, so the last entry of either list has the
        // highest id. With windows 1, 2 and 3 shown and 2 active, the raise order is 1, 3, 2; with
        // none active it is 1, 2, 3.
        for (const auto& [id, window] : shared->windows) {
          SDL_Window* sdl = window->sdl_window();
          // This call does more than test: a window that answers true is left to come up by itself
          // and is kept out of the raise loop below.
          if (window->raise_when_shown(false)) {
            coming.push_back(window);
            continue;
          }
          if (!sdl || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN)) continue;
          if (shared->active_window == id) {
            front = sdl;
          } else {
            shown.push_back(sdl);
          }
        }
        if (front) shown.push_back(front);
        for (SDL_Window* sdl : shown) {
          // A minimized window is restored before it is raised.
          if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(sdl);
          SDL_RaiseWindow(sdl);
        }
        if (!ignoring_other_apps) co_return;
        // A window still to appear takes precedence over those already shown, so at most one
        // window is given the keyboard.
        if (!coming.empty()) {
          coming.back()->raise_when_shown(true);
        } else if (!shown.empty() && SDL_SetWindowInputFocus(shown.back()) != 0) {
          XLOG_ERROR(kPlatformLog, "unable to give the window the keyboard: {}", SDL_GetError());
        }
        co_return;
      }(m_shared, ignoring_other_apps))
      .detach();
}

// Without a given path the running executable is started again. An empty path ends the call, and
// the program keeps running.
void SdlPlatform::restart(std::optional<std::string> binary_path) {
  std::string program = binary_path ? *binary_path : app_path();
  if (program.empty()) return;
  // The command is built around this process's own id, read here while the process is still
  // running.
  auto command = restart_command(m_options.programs, static_cast<std::int64_t>(::getpid()), program);
  m_shared->executors.foreground
      .spawn([](std::vector<std::string> command, std::uint64_t validation) -> loom::executor::Task<void> {
        if (auto started = run_detached(command); !started) {
          XLOG_ERROR(kPlatformLog, "failed to spawn restart script: {}", started.error().display_chain());
          co_return;
        }
        // Quit is posted only after the script has started, so a failed start leaves the program
        // open. It goes through the message queue, marked with the platform's validation number.
        push_message(Message::Quit, validation);
        co_return;
      }(std::move(command), m_shared->validation_number))
      .detach();
}

loom::platform::WindowAppearance SdlPlatform::system_appearance() {
  settle_appearance();
  return m_shared->appearance;
}

// ---- Dialogs: on a pool thread, so windows keep painting.

scheduler::Receiver<loom::platform::PathsAnswer> SdlPlatform::prompt_for_paths(loom::platform::PathPromptOptions options) {
  auto [sender, receiver] = scheduler::oneshot<loom::platform::PathsAnswer>();
  FileChooserRequest request;
  // The dialog belongs to the program's active window, when it has one.
  if (m_shared->active_window) {
    if (SdlWindow* window = window_by_id(*m_shared->active_window))
      request.parent_window = portal_parent_window(window->sdl_window());
  }
  // The title must be chosen before the next line moves the options away.
  request.title = options.directories ? "Open Folder" : "Open";
  request.options = std::move(options);
  m_shared->executors.background
      .spawn([](ShellPrograms programs, FileChooserRequest request, std::string bus_address,
                scheduler::Sender<loom::platform::PathsAnswer> sender) -> loom::executor::Task<void> {
        // NOTE: an error is the caller's to show and log.
        sender.send(open_in_first_chooser(programs, request, bus_address));
        co_return;
      }(m_options.programs, std::move(request), m_options.portal_bus_address, std::move(sender)))
      .detach();
  // A structured binding is not moved implicitly on return, so the move is spelled out.
  return std::move(receiver);
}

// The receiver gets one of three answers: an error when the program or the parsing fails, no path
// when nothing was chosen, or the chosen path. Unlike prompt_for_paths, this runs a single dialog
// command and doesn't ask the portal.
scheduler::Receiver<loom::platform::NewPathAnswer> SdlPlatform::prompt_for_new_path(
    std::filesystem::path directory, std::optional<std::string> suggested_name) {
  auto [sender, receiver] = scheduler::oneshot<loom::platform::NewPathAnswer>();
  m_shared->executors.background
      .spawn([](std::vector<std::string> command,
                scheduler::Sender<loom::platform::NewPathAnswer> sender) -> loom::executor::Task<void> {
        auto output = run_captured(command);
        if (!output) {
          sender.send(std::move(output).error());
          co_return;
        }
        auto answer = parse_dialog_output(*output);
        if (!answer) {
          // A missing list and an empty one both become "no path", which keeps front() below from
          // being called on an empty list.
          sender.send(std::move(answer).error());
        } else if (!answer->has_value() || (*answer)->empty()) {
          sender.send(std::optional<std::filesystem::path>());
        } else {
          sender.send(std::optional((*answer)->front()));
        }
        co_return;
      }(save_dialog_command(m_options.programs, directory, suggested_name), std::move(sender)))
      .detach();
  return std::move(receiver);
}

// ---- Video: FFmpeg through libs/video.

xstd::Result<std::shared_ptr<loom::platform::VideoPlayback>> SdlPlatform::open_video(std::string_view url) {
  return video::open_video(url);
}

// ---- Clipboard

X11Clipboard* SdlPlatform::clipboard() {
  // The connection is opened on first use and then shared by the clipboard and the primary
  // selection. A failure is remembered, so it is logged once and later calls return null without
  // trying again.
  if (!m_clipboard && !m_clipboard_failed) {
    auto opened = X11Clipboard::open();
    if (!opened) {
      XLOG_ERROR("loom_linux::clipboard", "Failed to open clipboard: {}", opened.error().display_chain());
      m_clipboard_failed = true;
      return nullptr;
    }
    m_clipboard = std::move(*opened);
  }
  return m_clipboard.get();
}

std::optional<loom::platform::ClipboardItem> SdlPlatform::read_clipboard() {
  X11Clipboard* board = clipboard();
  return board ? board->read() : std::nullopt;
}

// Without a connection the item is dropped silently here; the failed open was already logged.
void SdlPlatform::write_clipboard(loom::platform::ClipboardItem item) {
  if (X11Clipboard* board = clipboard()) board->write(std::move(item));
}

std::optional<loom::platform::ClipboardItem> SdlPlatform::read_primary_selection() {
  X11Clipboard* board = clipboard();
  return board ? board->read(X11Selection::Primary) : std::nullopt;
}

void SdlPlatform::write_primary_selection(loom::platform::ClipboardItem item) {
  if (X11Clipboard* board = clipboard()) board->write(std::move(item), X11Selection::Primary);
}

}  // namespace loom_linux::platform
