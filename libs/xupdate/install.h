#pragma once
// Runs the downloaded installer silently and waits for it:
//   <installer> /verysilent /update=true !desktopicon !quicklaunchicon
// with standard input the null device and its output read (and dropped).
//
//   TRY(co_await install(installer_path));

#include <filesystem>
#include <string>
#include <vector>

#include "scheduler/task.h"
#include "xstd/result.h"

namespace xupdate {

// The installer's command line, its path first.
std::vector<std::string> installer_command(const std::filesystem::path& installer);

// Success on exit code 0; otherwise "failed to start installer: " and the
// installer's standard error (ill-formed UTF-8 replaced). An installer that
// cannot be started fails with the system's error.
scheduler::Task<xstd::Result<void>> install(std::filesystem::path installer);

}  // namespace xupdate
