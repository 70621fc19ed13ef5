#pragma once
// Opening a file or link with the program the desktop associates with it,
// through xdg-open started with an argument vector (the path is one argument,
// never part of a shell command).
//
//   // The blocking work, for a background thread:
//   TRY(xfile::open_file::open_path("/home/me/report.pdf"));
//   // Fire and forget: the executor runs the work, a failure is logged.
//   xfile::open_file::spawn_open(path, [&](auto work) { pool.post(std::move(work)); });
//
// NOTE: spawn_open takes the executor as a callable until the UI framework's
// background executor exists; the work logs its own failure (with the
// caller's location) on the thread that runs it.

#include <chrono>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "xstd/result.h"

namespace xfile::open_file {

struct OpenOptions {
  // The opener; found through PATH when it has no slash.
  std::string program { "xdg-open" };
  // How long to wait for the opener's answer. An opener still running then
  // has started something: that counts as success and it is reaped later.
  std::chrono::milliseconds wait_limit { 10000 };
};

// Opens the path as given; when that fails and the path names an existing
// file, tries once more with its absolute form. The error is always the
// first attempt's.
xstd::Result<void> open_path(std::string_view path, const OpenOptions& options = {});

// The opening work with its own copy of the path.
struct OpenWork {
  std::string path;
  OpenOptions options;
  std::source_location where;
  // Runs open_path; a failure is logged at ERROR with its debug text, under
  // the caller's folder as target and with the caller's file and line.
  void operator()() const;
};

template <class Executor>
void spawn_open(std::string_view path, Executor&& executor, OpenOptions options = {},
                std::source_location where = std::source_location::current()) {
  std::forward<Executor>(executor)(OpenWork { std::string(path), std::move(options), where });
}

}  // namespace xfile::open_file
