#include "xupdate/install.h"

#include "xstd/string_utf.h"
#include "xupdate/child_process.h"

namespace xupdate {

std::vector<std::string> installer_command(const std::filesystem::path& installer) {
  return {installer.string(), "/verysilent", "/update=true", "!desktopicon", "!quicklaunchicon"};
}

scheduler::Task<xstd::Result<void>> install(std::filesystem::path installer) {
  auto running = run_captured(installer_command(installer));
  xstd::Result<CapturedRun> ran = co_await running;
  CapturedRun run = CO_TRY(std::move(ran));
  if (run.exit_code != 0)
    co_return xstd::error("failed to start installer: " + xstd::string_utf::to_valid_utf8(run.err));
  co_return xstd::Result<void> {};
}

}  // namespace xupdate
