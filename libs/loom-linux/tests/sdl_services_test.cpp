// The platform's shell, dialog and credential paths end to end: recording
// stand-ins of xdg-open and zenity, and the real Secret Service of the test
// session.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "loom-linux/platform/sdl_platform.h"

namespace loom_linux::platform {
namespace {

namespace fs = std::filesystem;

// A folder of executable stand-ins; each writes its arguments to
// <folder>/<name>.args, one NUL-terminated argument after the other.
struct StandIns {
  StandIns() : folder(fs::temp_directory_path() / ("quorvel-standins-" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
  }
  ~StandIns() { fs::remove_all(folder); }
  std::string add(const std::string& name, const std::string& then = "") {
    const fs::path path = folder / name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" << (folder / (name + ".args")).string()
                        << ".tmp\"\nmv \"" << (folder / (name + ".args")).string() << ".tmp\" \""
                        << (folder / (name + ".args")).string() << "\"\n"
                        << then;
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  // The recorded arguments, waiting up to ten seconds for the stand-in.
  std::optional<std::vector<std::string>> args(const std::string& name) const {
    const fs::path path = folder / (name + ".args");
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> out;
    std::string arg;
    for (char c : all.str()) {
      if (c == '\0') {
        out.push_back(std::move(arg));
        arg.clear();
      } else {
        arg.push_back(c);
      }
    }
    return out;
  }
  fs::path folder;
};

std::shared_ptr<SdlPlatform> platform_with(ShellPrograms programs) {
  SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  options.use_portal = false;
  options.pool_threads = 2;
  options.programs = std::move(programs);
  auto created = SdlPlatform::create(std::move(options));
  EXPECT_TRUE(created.ok()) << created.error().display_chain();
  return *created;
}

template <class T>
std::optional<T> wait_for(scheduler::Receiver<T>& receiver) {
  for (int i = 0; i < 1000 && !receiver.is_ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return receiver.try_receive();
}

TEST(SdlServices, AUrlWithSpacesAndQuotesReachesXdgOpenAsOneArgument) {
  StandIns stand_ins;
  ShellPrograms programs;
  programs.xdg_open = stand_ins.add("xdg-open");
  auto platform = platform_with(programs);
  const std::string url = "https://example.com/a b?q=\"it's\";$(rm -rf x)`id`";
  platform->open_url(url);
  EXPECT_EQ(stand_ins.args("xdg-open"), (std::vector<std::string> {url}));
}

TEST(SdlServices, DialogsAnswerThroughZenityAndACancelIsNone) {
  StandIns stand_ins;
  ShellPrograms programs;
  programs.zenity = stand_ins.add("zenity", "printf '/tmp/one file\\n/tmp/two\\n'\n");
  auto platform = platform_with(programs);
  loom::platform::PathPromptOptions options;
  options.multiple = true;
  options.accepted_types = "image/png, .png, .JPG";
  auto receiver = platform->prompt_for_paths(options);
  auto answer = wait_for(receiver);
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ(**answer, (std::optional(std::vector<fs::path> {"/tmp/one file", "/tmp/two"})));
  const auto args = stand_ins.args("zenity");
  ASSERT_TRUE(args);
  EXPECT_EQ(args->front(), "--file-selection");

  ShellPrograms cancelling;
  cancelling.zenity = stand_ins.add("cancel", "exit 1\n");
  auto cancel_platform = platform_with(cancelling);
  auto save = cancel_platform->prompt_for_new_path("/tmp", "a.txt");
  auto cancelled = wait_for(save);
  ASSERT_TRUE(cancelled && cancelled->ok());
  EXPECT_EQ(**cancelled, std::nullopt);

  ShellPrograms missing;
  missing.zenity = (stand_ins.folder / "no-such-zenity").string();
  auto missing_platform = platform_with(missing);
  auto none = missing_platform->prompt_for_paths({});
  auto failed = wait_for(none);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->ok());
}

}  // namespace
}  // namespace loom_linux::platform
