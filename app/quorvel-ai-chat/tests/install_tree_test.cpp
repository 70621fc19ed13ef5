// The program as its install rules lay it out: `cmake --install` of the
// tree the program under test was built in (program_under_test.h) into a
// fresh prefix, checked as the desktop checks it (desktop-file-validate,
// appstreamcli), and started from its desktop entry's Exec line on the
// test display, where its window carries the class the entry names and
// the program's own icon; and the Debian package CPack makes from the
// same rules.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.h"
#include "testing/program_window.h"
#include "testing/source_dir.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"
#include "testing/test_program.h"
#include "xupdate/install_layout.h"

namespace install_tree_test {

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::SpawnedProcess;

constexpr std::string_view kAppId = "ai.quorvel.chat";

// Runs a program (an absolute path) to its end; its exit code, its output
// into `log`.
int run(std::vector<std::string> argv, const std::filesystem::path& log) {
  SpawnedProcess command(std::move(argv), testing_support::environment_without({}), log);
  auto end = command.wait(120s);
  return end && end->exited ? end->exit_code : -1;
}

// The desktop entry's keys of its main group.
std::map<std::string, std::string> desktop_keys(const std::filesystem::path& path) {
  std::map<std::string, std::string> keys;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// A PNG file's width and height, from its header.
std::optional<std::pair<int, int>> png_size(const std::filesystem::path& path) {
  const std::string bytes = read_file(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return std::nullopt;
  auto word = [&](std::size_t at) {
    int n = 0;
    for (std::size_t i = 0; i < 4; ++i) n = n * 256 + static_cast<unsigned char>(bytes[at + i]);
    return n;
  };
  return std::pair(word(16), word(20));
}

class InstallTree : public ::testing::Test {
 protected:
  // One installation for the suite: the Debug program is large.
  static void SetUpTestSuite() {
    dir = new testing_support::TempDir();
    installed = run({QUORVEL_CMAKE_COMMAND, "--install", program_under_test::build_tree().string(), "--prefix",
                     prefix().string()},
                    *dir / "install.log");
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  void SetUp() override { ASSERT_EQ(installed, 0) << read_file(*dir / "install.log"); }

  static std::filesystem::path prefix() { return *dir / "prefix"; }
  static std::filesystem::path desktop_entry() {
    return prefix() / "share" / "applications" / (std::string(kAppId) + ".desktop");
  }

  static inline testing_support::TempDir* dir = nullptr;
  static inline int installed = -1;
};

TEST_F(InstallTree, PutsALauncherIconsAndMetadataThatValidate) {
  const auto metainfo = prefix() / "share" / "metainfo" / (std::string(kAppId) + ".metainfo.xml");
  EXPECT_EQ(run({"/usr/bin/env", "desktop-file-validate", desktop_entry().string()}, *dir / "desktop.log"), 0)
      << read_file(*dir / "desktop.log");
  EXPECT_EQ(run({"/usr/bin/env", "appstreamcli", "validate", "--no-net", metainfo.string()}, *dir / "metainfo.log"), 0)
      << read_file(*dir / "metainfo.log");
  // The record, its desktop entry and its icons as one component.
  EXPECT_EQ(run({"/usr/bin/env", "appstreamcli", "validate-tree", "--no-net", prefix().string()}, *dir / "tree.log"), 0)
      << read_file(*dir / "tree.log");

  auto keys = desktop_keys(desktop_entry());
  EXPECT_EQ(keys["Exec"], (prefix() / "bin" / "quorvel-ai-chat").string());
  EXPECT_EQ(keys["Icon"], kAppId);
  EXPECT_EQ(keys["StartupWMClass"], "quorvel-ai-chat");

  const auto icons = prefix() / "share" / "icons" / "hicolor";
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    SCOPED_TRACE(size);
    const auto png = icons / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / (std::string(kAppId) + ".png");
    EXPECT_EQ(png_size(png), std::pair(size, size));
  }
  EXPECT_EQ(read_file(icons / "scalable" / "apps" / (std::string(kAppId) + ".svg")),
            read_file(testing_support::source_dir() / "app/quorvel-ai-chat/install/quorvel-ai-chat.svg"));

  // The updater finds the tree it installs into.
  const auto root = prefix() / "lib" / "quorvel-ai-chat";
  auto version = xupdate::link_target(root / "current");
  ASSERT_TRUE(version);
  auto layout = xupdate::install_layout(root / *version / "quorvel-ai-chat");
  ASSERT_TRUE(layout.ok()) << layout.error().display();
  EXPECT_EQ(layout->launcher(), prefix() / "bin" / "quorvel-ai-chat");
  EXPECT_EQ(layout->restart_program(), layout->launcher());
}

TEST_F(InstallTree, TheInstalledProgramStartsFromItsDesktopEntryWithItsIcon) {
  testing_support::ProgramWindow display;
  if (!display.ok()) GTEST_SKIP() << "needs a display";
  const auto home = *dir / "home";
  std::filesystem::create_directories(home);
  auto env = testing_support::environment_without({"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                                   "XDG_STATE_HOME", "ASAN_OPTIONS"});
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_DATA_HOME=" + (home / ".local" / "share").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
  env.push_back("XDG_STATE_HOME=" + (home / ".local" / "state").string());
  // NOTE: the leak checker's own report would change the exit status.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");

  // The Exec line names the launcher alone: no arguments to split.
  SpawnedProcess started({desktop_keys(desktop_entry())["Exec"]}, env, *dir / "program.log");
  ASSERT_TRUE(started.started());
  std::optional<testing_support::ProgramWindow::Id> window;
  const auto until = std::chrono::steady_clock::now() + 180s;
  while (!(window = display.mapped_window_of(started.pid())) && started.running() &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(window) << "no window\n" << started.output();
  EXPECT_EQ(display.wm_class(*window), std::pair(std::string("quorvel-ai-chat"), std::string("quorvel-ai-chat")));
  const auto icons = display.icon_sizes(*window);
  EXPECT_NE(std::find(icons.begin(), icons.end(), std::pair(128, 128)), icons.end());
  display.ask_to_close(*window);
  auto end = started.wait(60s);
  ASSERT_TRUE(end) << "still running after the close\n" << started.output();
  EXPECT_TRUE(end->exited && end->exit_code == 0) << started.output();
}

// Every path below `root`, relative to it, folders ending in "/".
std::set<std::string> tree_of(const std::filesystem::path& root) {
  std::set<std::string> paths;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    const std::string relative = it->path().lexically_relative(root).string();
    paths.insert(it->symlink_status().type() == std::filesystem::file_type::directory ? relative + "/" : relative);
  }
  return paths;
}

// `cpack -G DEB` of this tree: the package holds what `cmake --install`
// installs, under /usr, where the desktop entry names the launcher and the
// program is the package manager's.
TEST(DebianPackage, HoldsTheInstalledTreeUnderUsr) {
  testing_support::TempDir dir;
  // NOTE: the dependency list read from the sanitized program, and the
  // default compression, cost most of the time; neither is what is checked.
  ASSERT_EQ(run({QUORVEL_CPACK_COMMAND, "-G", "DEB", "--config", (program_under_test::build_tree() / "CPackConfig.cmake").string(), "-D",
                 "CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF", "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=zstd", "-B",
                 (dir / "out").string()},
                dir / "cpack.log"),
            0)
      << read_file(dir / "cpack.log");
  std::vector<std::filesystem::path> packages;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
    if (e.path().extension() == ".deb") packages.push_back(e.path());
  ASSERT_EQ(packages.size(), 1u) << read_file(dir / "cpack.log");
  const std::filesystem::path deb = packages.front();

  ASSERT_EQ(run({"/usr/bin/env", "dpkg-deb", "-x", deb.string(), (dir / "root").string()}, dir / "extract.log"), 0)
      << read_file(dir / "extract.log");
  ASSERT_EQ(run({QUORVEL_CMAKE_COMMAND, "--install", program_under_test::build_tree().string(), "--prefix", (dir / "prefix").string()},
                dir / "install.log"),
            0)
      << read_file(dir / "install.log");
  std::set<std::string> packaged = tree_of(dir / "root");
  EXPECT_TRUE(packaged.erase("usr/"));
  std::set<std::string> installed;
  for (const std::string& path : tree_of(dir / "prefix")) installed.insert("usr/" + path);
  EXPECT_EQ(packaged, installed);

  const auto root = dir / "root" / "usr" / "lib" / "quorvel-ai-chat";
  const auto version = xupdate::link_target(root / "current");
  ASSERT_TRUE(version);
  EXPECT_EQ(deb.filename().string().rfind("quorvel-ai-chat_" + *version + "_", 0), 0u) << deb;
  ASSERT_EQ(run({"/usr/bin/env", "dpkg-deb", "--field", deb.string(), "Package", "Version", "Section"},
                dir / "fields.log"),
            0);
  EXPECT_EQ(read_file(dir / "fields.log"), "Package: quorvel-ai-chat\nVersion: " + *version + "\nSection: net\n");
  EXPECT_EQ(::access((root / *version / "quorvel-ai-chat").c_str(), X_OK), 0);
  EXPECT_EQ(::access((dir / "root" / "usr" / "bin" / "quorvel-ai-chat").c_str(), X_OK), 0);

  const auto entry = dir / "root" / "usr" / "share" / "applications" / (std::string(kAppId) + ".desktop");
  auto keys = desktop_keys(entry);
  EXPECT_EQ(keys["Exec"], "/usr/bin/quorvel-ai-chat");
  EXPECT_EQ(keys["TryExec"], "/usr/bin/quorvel-ai-chat");
  EXPECT_EQ(run({"/usr/bin/env", "desktop-file-validate", entry.string()}, dir / "desktop.log"), 0)
      << read_file(dir / "desktop.log");
  // Where the package puts it, the program never updates itself.
  auto layout = xupdate::install_layout("/usr/lib/quorvel-ai-chat/" + *version + "/quorvel-ai-chat");
  ASSERT_TRUE(layout.is_error());
  EXPECT_EQ(layout.error().display(), "installed by the package manager: /usr/lib/quorvel-ai-chat/" + *version +
                                          "/quorvel-ai-chat");
}

}  // namespace install_tree_test
