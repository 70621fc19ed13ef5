/*
 * Starts external programs directly from argument vectors and builds the arguments for dialogs,
 * restarts and jump lists. Launches go through spawn(), after which run_detached() leaves the
 * waiting to a background thread, while run_captured() blocks until the child has closed its
 * output and ended. Opening a target builds on run_captured(), and revealing a path tries D-Bus
 * before falling back to that. The dialog builders start nothing themselves: their vectors are
 * meant to be run with output captured, and parse_dialog_output() turns the result into paths.
 */
#include "loom-linux/platform/services.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"

extern char** environ;

namespace loom_linux::platform {

namespace {

// The pointers borrow the strings of argv, so argv must outlive the result and stay unchanged. The
// closing null is the end marker that exec-style calls require.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  out.reserve(argv.size() + 1);
  for (const std::string& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

// Passing -1 as stdout_fd leaves the child's standard output inherited; standard error is
// inherited in both cases. On success the caller owns the pid and has to wait for it.
xstd::Result<pid_t> spawn(const std::vector<std::string>& argv, int stdout_fd) {
  if (argv.empty()) return xstd::error("no program to start");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null so the child cannot consume the parent's input. O_CLOEXEC
  // keeps the original descriptor out of the child, while the copy made by dup2 stays open there.
  const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devnull >= 0) posix_spawn_file_actions_adddup2(&actions, devnull, 0);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  auto args = c_argv(argv);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (devnull >= 0) ::close(devnull);
  // posix_spawnp returns the error number instead of setting errno, so the text is made from rc.
  if (rc != 0) return xstd::error(argv[0] + " is not available: " + std::strerror(rc));
  return pid;
}

// Returns the exit status, or -1 when waiting fails. Death by a signal is reported the way shells
// do it: signal 9 gives 128 + 9 = 137.
int wait_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal handled during the wait interrupts waitpid without the child having ended, so that
    // case tries again.
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
}  // namespace

xstd::Result<void> run_detached(const std::vector<std::string>& argv) {
  pid_t pid = TRY(spawn(argv, -1));
  // Reaped by a thread of its own, so no zombie is left behind.
  std::thread([pid] { wait_exit(pid); }).detach();
  return xstd::ok();
}

xstd::Result<ProcessOutput> run_captured(const std::vector<std::string>& argv) {
  int fds[2];
  // Close-on-exec keeps both pipe ends from leaking into programs started at the same time; a
  // leaked write end would delay the end of file below.
  if (::pipe2(fds, O_CLOEXEC) != 0) return xstd::error(std::string("pipe: ") + std::strerror(errno));
  // The parent's write end is closed right after the spawn, whether it worked or not. While it
  // stayed open, the read loop would not see end of file.
  auto pid = spawn(argv, fds[1]);
  ::close(fds[1]);
  if (!pid) {
    ::close(fds[0]);
    return std::move(pid).error();
  }
  ProcessOutput output;
  char buffer[4096];
  // Output is drained before the child is waited for. In the reverse order, a child that fills the
  // pipe would block on writing while the parent blocked on its exit.
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  output.exit_code = wait_exit(*pid);
  return output;
}

// Blocks until the opener exits, because its exit code is what tells success from failure.
xstd::Result<void> shell_open(const ShellPrograms& programs, std::string_view target) {
  auto output = run_captured({programs.xdg_open, std::string(target)});
  if (!output) return xstd::error("Unable to open target: " + output.error().display_chain());
  if (output->exit_code != 0) {
    return xstd::error("Unable to open target: " + programs.xdg_open + " exited with " +
                       std::to_string(output->exit_code));
  }
  return xstd::ok();
}

namespace {
// FileManager1.ShowItems on the session bus; false when nobody answers.
bool show_items_over_dbus(const std::filesystem::path& path) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    XLOG_DEBUG(kPlatformLog, "no session bus: {}", error ? error->message : "");
    if (error) g_error_free(error);
    return false;
  }
  // Needs an absolute path: a relative one makes GLib report an error, and the caller then falls
  // back to opening the parent folder.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) {
    if (error) g_error_free(error);
    g_object_unref(bus);
    return false;
  }
  const gchar* uris[] = {uri, nullptr};
  // NO_AUTO_START means a file manager that is not running is not launched for this call. The wait
  // is limited to 5000 ms, and the call consumes the floating parameter variant, so only uri and
  // bus need releasing.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr,
      &error);
  g_free(uri);
  g_object_unref(bus);
  if (!reply) {
    XLOG_DEBUG(kPlatformLog, "FileManager1 did not show the path: {}", error ? error->message : "");
    if (error) g_error_free(error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}
}  // namespace

xstd::Result<void> reveal_in_file_manager(const ShellPrograms& programs, const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  // The parent of "/" is "/" itself, and a bare "notes.txt" has an empty parent; both are refused
  // before the bus is tried.
  if (parent.empty() || parent == path) return xstd::error("No parent folder found");
  if (show_items_over_dbus(path)) return xstd::ok();
  auto opened = shell_open(programs, parent.string());
  if (!opened) return std::move(opened).error().with_context("Opening target parent folder");
  return xstd::ok();
}

std::vector<std::string> restart_command(const ShellPrograms& programs, std::int64_t pid, const std::string& program) {
  // With sh -c, the word after the script becomes $0, so the pid lands in $1 and the program in
  // $2, as kRestartScript expects.
  return {programs.sh, "-c", std::string(kRestartScript), "quorvel-restart", std::to_string(pid), program};
}

std::vector<std::string> open_dialog_command(const ShellPrograms& programs,
                                             const loom::platform::PathPromptOptions& options) {
  // The newline separator makes a multiple selection come back one path a line, the form
  // parse_dialog_output() splits.
  std::vector<std::string> argv {programs.zenity, "--file-selection", "--separator=\n"};
  if (options.directories) argv.push_back("--directory");
  if (options.multiple) argv.push_back("--multiple");
  if (options.prompt) argv.push_back("--title=" + *options.prompt);
  // Folders have no extension to match, so the filter is left out for them. The extensions png and
  // jpg give "--file-filter=*.png *.jpg"; an empty list adds no filter.
  if (!options.directories && options.accepted_types) {
    auto extensions = loom::platform::accepted_extensions(*options.accepted_types);
    if (!extensions.empty()) {
      std::string filter;
      for (const std::string& ext : extensions) {
        if (!filter.empty()) filter += ' ';
        filter += "*." + ext;
      }
      argv.push_back("--file-filter=" + filter);
    }
  }
  return argv;
}

std::vector<std::string> kdialog_open_command(const ShellPrograms& programs,
                                              const loom::platform::PathPromptOptions& options,
                                              const std::filesystem::path& start) {
  std::vector<std::string> argv {programs.kdialog};
  if (options.prompt) argv.insert(argv.end(), {"--title", *options.prompt});
  // Folder mode returns early, so options.multiple and the accepted types have no effect there.
  if (options.directories) {
    argv.insert(argv.end(), {"--getexistingdirectory", start.string()});
    return argv;
  }
  // --separate-output puts the chosen paths on lines of their own, matching what
  // parse_dialog_output() reads.
  if (options.multiple) argv.insert(argv.end(), {"--multiple", "--separate-output"});
  argv.insert(argv.end(), {"--getopenfilename", start.string()});
  if (options.accepted_types) {
    std::string filter;
    for (const std::string& ext : loom::platform::accepted_extensions(*options.accepted_types)) {
      if (!filter.empty()) filter += ' ';
      filter += "*." + ext;
    }
    // The filter is a positional argument of --getopenfilename and has to follow the start folder.
    if (!filter.empty()) argv.push_back(filter);
  }
  return argv;
}

std::vector<std::string> save_dialog_command(const ShellPrograms& programs, const std::filesystem::path& directory,
                                             const std::optional<std::string>& suggested_name) {
  std::vector<std::string> argv {programs.zenity, "--file-selection", "--save", "--confirm-overwrite"};
  std::error_code ec;
  // The weak form accepts a path whose last parts do not exist yet. If it fails, the dialog still
  // opens, without a --filename argument.
  std::filesystem::path folder = std::filesystem::weakly_canonical(std::filesystem::absolute(directory, ec), ec);
  if (ec) {
    XLOG_ERROR(kPlatformLog, "failed to canonicalize directory: {}", ec.message());
  } else {
    // A trailing slash makes zenity open the folder itself.
    std::string start = folder.string();
    // "/home/u" with the suggested name "a.txt" becomes "/home/u/a.txt"; the root already ends in
    // a slash and gets no second one.
    if (start.empty() || start.back() != '/') start += '/';
    if (suggested_name) start += *suggested_name;
    argv.push_back("--filename=" + start);
  }
  return argv;
}

loom::platform::PathsAnswer parse_dialog_output(const ProcessOutput& output) {
  // A cancel is a successful answer holding an empty optional, so callers can tell it from a
  // failed dialog.
  if (output.exit_code == 1) return std::optional<std::vector<std::filesystem::path>>();
  if (output.exit_code != 0) return xstd::error("the file dialog failed with exit code " + std::to_string(output.exit_code));
  std::vector<std::filesystem::path> paths;
  std::string_view rest = output.out;
  while (!rest.empty()) {
    const auto newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    if (!line.empty()) paths.emplace_back(std::string(line));
    // A last line without a newline ends the loop here. Going on would add 1 to npos, which wraps
    // to 0, and the same line would be read forever.
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  // Exit 0 with no path printed counts as a cancel, so a present list has at least one entry.
  if (paths.empty()) return std::optional<std::vector<std::filesystem::path>>();
  return std::optional(std::move(paths));
}

std::vector<DockMenuItem> dock_menu_items(const std::vector<loom::menu::Menu>& menus) {
  std::vector<DockMenuItem> out;
  for (const loom::menu::Menu& menu : menus) {
    for (const loom::menu::MenuItem& item : menu.items) {
      const auto* action = std::get_if<loom::menu::MenuItem::Action>(&item.kind);
      // An action item whose action pointer is null is skipped in the same way as other kinds of
      // item.
      if (!action || !action->action) {
        XLOG_ERROR(kPlatformLog, "Only `MenuItem::Action` is supported for dock menu on Linux.");
        continue;
      }
      std::string name(action->name.view());
      // The description is copied from name before name is moved into the new item. The action is
      // cloned, so the menus keep their own.
      std::string description = name == "New Window" ? "Opens a new window" : name;
      out.push_back({std::move(name), std::move(description), action->action->boxed_clone()});
    }
  }
  return out;
}

std::vector<JumpListEntry> jump_list_entries(const std::string& program, const std::vector<DockMenuItem>& tasks,
                                             const std::vector<RecentFolders>& recent) {
  std::vector<JumpListEntry> out;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    // The number is the position in tasks, so the list has to keep its order for "--dock-action 2"
    // to mean the third task.
    out.push_back({program, "--dock-action " + std::to_string(i), tasks[i].name, tasks[i].description});
  }
  for (const RecentFolders& folders : recent) {
    JumpListEntry entry {program, {}, {}, {}};
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::string path = folders[i].string();
      // A path such as "/" or "/srv/" has an empty filename, so the full path serves as its title.
      const std::string last = folders[i].filename().empty() ? path : folders[i].filename().string();
      // The folders /a/x and /b/y give the arguments "/a/x" "/b/y", the title x, y and a
      // description of two lines.
      entry.arguments += (i ? " \"" : "\"") + path + "\"";
      entry.title += (i ? ", " : "") + last;
      entry.description += (i ? "\n" : "") + path;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace loom_linux::platform
