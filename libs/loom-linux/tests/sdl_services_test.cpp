// The platform's shell, dialog and credential paths end to end: recording
// stand-ins of xdg-open, zenity and kdialog, a stand-in file chooser portal
// on a bus of the test's own, and the real Secret Service of the test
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
#include "testing/file_chooser_portal.h"
#include "testing/private_session_bus.h"
#include "testing/temp_dir.h"

namespace loom_linux::platform {
namespace {

namespace fs = std::filesystem;

// A folder of executable stand-ins; each writes its arguments to
// <folder>/<name>.args, one NUL-terminated argument after the other.
struct StandIns {
  // The process id keeps test processes running side by side out of each other's folders. Two
  // instances alive in one process would share a folder, and the first destroyed would delete it
  // under the other, so each test keeps a single one.
  StandIns() : folder(fs::temp_directory_path() / ("quorvel-standins-" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
  }
  ~StandIns() { fs::remove_all(folder); }
  // `then` is shell source appended after the recording, so it decides what the caller reads on
  // stdout and which exit status it sees. The arguments go to a .tmp file that is renamed when
  // complete: args() waits for the final name and so can't read a half-written list.
  std::string add(const std::string& name, const std::string& then = "") {
    const fs::path path = folder / name;
    // The stream is a temporary, closed at the end of this statement. That matters because Linux
    // refuses to execute a file still open for writing.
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
    // Each NUL closes one argument, so spaces, newlines and empty arguments survive: the bytes a,
    // NUL, NUL give {"a", ""}.
    for (char c : all.str()) {
      if (c == '\0') {
        out.push_back(std::move(arg));
        // A moved-from string has an unspecified value; clearing it makes the next argument start
        // empty.
        arg.clear();
      } else {
        arg.push_back(c);
      }
    }
    return out;
  }
  fs::path folder;
};

// The portal is asked on `portal_bus`; the default one has no portal.
std::shared_ptr<SdlPlatform> platform_with(ShellPrograms programs, std::string portal_bus = "disabled:") {
  SdlPlatformOptions options;
  options.frame_interval = std::chrono::milliseconds(0);
  // This stays false even where a test expects the portal's file chooser to be asked; for that
  // chooser the tests vary the bus address alone.
  options.use_portal = false;
  options.pool_threads = 2;
  options.programs = std::move(programs);
  options.portal_bus_address = std::move(portal_bus);
  auto created = SdlPlatform::create(std::move(options));
  EXPECT_TRUE(created.ok()) << created.error().display_chain();
  return *created;
}

// Polls for up to ten seconds (1000 waits of 10 ms). The calling thread just sleeps, so the answer
// has to come from another thread. For dialogs the result has three layers: an empty outer
// optional is no answer in time, a result that isn't ok is a chooser that failed, and an empty
// inner optional is a cancel.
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
  // A shell would split this at the space and the semicolon and run both substitutions. Getting it
  // back unchanged as one argument shows that none parsed it on the way.
  const std::string url = "https://example.com/a b?q=\"it's\";$(rm -rf x)`id`";
  platform->open_url(url);
  EXPECT_EQ(stand_ins.args("xdg-open"), (std::vector<std::string> {url}));
}

TEST(SdlServices, DialogsAnswerThroughZenityAndACancelIsNone) {
  StandIns stand_ins;
  ShellPrograms programs;
  // The space in the first path shows that the output is split at line ends and not at blanks.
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
  // No file was added under these names, so starting either program fails whatever the machine has
  // installed. Unlike the cancel above, this must arrive as an error.
  missing.zenity = (stand_ins.folder / "no-such-zenity").string();
  missing.kdialog = (stand_ins.folder / "no-such-kdialog").string();
  auto missing_platform = platform_with(missing);
  auto none = missing_platform->prompt_for_paths({});
  auto failed = wait_for(none);
  ASSERT_TRUE(failed);
  ASSERT_FALSE(failed->ok());
  EXPECT_EQ(failed->error().message(), kNoFileChooser) << "what the user is told, and how to get one";
}

// The desktop's own chooser first: the portal on the session bus gets the
// title, the options and the filters; zenity is not asked. A cancel there
// is a cancel, not a reason to try another chooser.
TEST(SdlServices, TheOpenDialogAsksThePortalFirstAndItsCancelIsNone) {
  // Locals are destroyed in reverse order, so the platform's handle goes before the portal, the
  // portal before its bus, and the bus before its folder.
  testing_support::TempDir dir;
  testing_support::PrivateSessionBus bus(dir.path());
  ASSERT_TRUE(bus.ok());
  testing_support::FileChooserPortal portal(bus.address());
  ASSERT_TRUE(portal.ok());
  portal.answer_files({"file:///tmp/one%20file.png", "file:///tmp/two.jpg"});
  StandIns stand_ins;
  ShellPrograms programs;
  // The path differs from the portal's answers, so a reply taken from zenity would show in the
  // result too.
  programs.zenity = stand_ins.add("zenity", "printf '/tmp/zenity\n'\n");
  auto platform = platform_with(programs, bus.address());
  loom::platform::PathPromptOptions options;
  options.multiple = true;
  options.prompt = "Attach";
  options.accepted_types = "image/png, .png, .JPG";
  auto receiver = platform->prompt_for_paths(options);
  auto answer = wait_for(receiver);
  ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error().display_chain() : "no answer");
  EXPECT_EQ(**answer, (std::optional(std::vector<fs::path> {"/tmp/one file.png", "/tmp/two.jpg"})));
  ASSERT_EQ(portal.calls().size(), 1u);
  const auto call = portal.calls()[0];
  EXPECT_EQ(call.title, "Open");
  EXPECT_EQ(call.parent_window, "") << "no window of the program is active";
  EXPECT_TRUE(call.multiple);
  EXPECT_FALSE(call.directory);
  EXPECT_TRUE(call.modal);
  EXPECT_EQ(call.accept_label, "Attach");
  // Three accepted types become two filters: image/png and .png merge into *.png, and .JPG is
  // lower-cased.
  EXPECT_EQ(call.filters, (std::vector<std::string> {"*.png: *.png", "*.jpg: *.jpg"}));
  // The answer is already in, so a plain check is enough; args() would wait its full ten seconds
  // for a file that should not appear.
  EXPECT_FALSE(fs::exists(stand_ins.folder / "zenity.args")) << "zenity is not asked";

  portal.answer_cancel();
  // Resetting drops the earlier types and label, which is why the second call is expected to carry
  // no filters.
  options = {};
  options.directories = true;
  receiver = platform->prompt_for_paths(options);
  answer = wait_for(receiver);
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ(**answer, std::nullopt);
  // The count covers both prompts: one call each, with no second try after the cancel.
  ASSERT_EQ(portal.calls().size(), 2u);
  EXPECT_EQ(portal.calls()[1].title, "Open Folder");
  EXPECT_TRUE(portal.calls()[1].directory);
  EXPECT_TRUE(portal.calls()[1].filters.empty());
  EXPECT_FALSE(fs::exists(stand_ins.folder / "zenity.args"));
}

// Without a portal on the bus: zenity; without zenity: kdialog, with its
// own command line.
TEST(SdlServices, WithoutAPortalZenityThenKdialogAnswer) {
  testing_support::TempDir dir;
  testing_support::PrivateSessionBus bus(dir.path());
  ASSERT_TRUE(bus.ok());
  StandIns stand_ins;
  ShellPrograms programs;
  programs.zenity = stand_ins.add("zenity", "printf '/tmp/from zenity\n'\n");
  // This bus is running but no portal was started on it, unlike the default address, which offers
  // no bus to ask.
  auto platform = platform_with(programs, bus.address());
  auto receiver = platform->prompt_for_paths({});
  auto answer = wait_for(receiver);
  ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error().display_chain() : "no answer");
  EXPECT_EQ(**answer, (std::optional(std::vector<fs::path> {"/tmp/from zenity"})));

  ShellPrograms kde;
  // A zenity that can't be started passes the question on to kdialog, while one that exits with 1
  // counts as a cancel.
  kde.zenity = (stand_ins.folder / "no-such-zenity").string();
  kde.kdialog = stand_ins.add("kdialog", "printf '/tmp/a\n/tmp/b\n'\n");
  auto kde_platform = platform_with(kde, bus.address());
  loom::platform::PathPromptOptions options;
  options.multiple = true;
  receiver = kde_platform->prompt_for_paths(options);
  answer = wait_for(receiver);
  ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error().display_chain() : "no answer");
  EXPECT_EQ(**answer, (std::optional(std::vector<fs::path> {"/tmp/a", "/tmp/b"})));
  const auto args = stand_ins.args("kdialog");
  ASSERT_TRUE(args);
  // The last argument is the folder the dialog starts in: HOME, or the current directory when HOME
  // is unset.
  EXPECT_EQ(*args, (std::vector<std::string> {"--multiple", "--separate-output", "--getopenfilename",
                                              std::getenv("HOME") ? std::getenv("HOME") : fs::current_path().string()}));
}

}  // namespace
}  // namespace loom_linux::platform
