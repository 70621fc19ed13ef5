/*
 * Tests unpacking a release archive into the installation root, from archives built entry by entry
 * and from one made by the real release script. unpack_release takes just the requested version's
 * folder out of the archive and places it beside the running version, without touching the current
 * link. A refused archive must leave the root as it was, so the failure tests compare the root's
 * entries afterwards. The last test runs the whole chain: script, record, signature check,
 * unpacking.
 */
#include "xupdate/release_archive.h"

#include <gtest/gtest.h>

#include "testing/release_archive.h"
#include "update_fixture.h"
#include "xupdate/verify_archive.h"

namespace {

using testing_support::ArchiveEntry;
using update_fixture::read_file;
using update_fixture::UpdaterHarness;

TEST(ReleaseArchive, UnpacksTheVersionsFolderAlone) {
  UpdaterHarness h;
  const std::string folder = "lib/quorvel-ai-chat/0.16.0";
  // The added entries cover a name with a leading ./, file modes that are too open, a link within
  // the folder and a folder with nothing in it.
  testing_support::write_tar_gz(
      h.dir / "r.tar.gz",
      h.release_entries("0.16.0", 0,
                        {ArchiveEntry::file("./" + folder + "/notes/read-me.txt", "hello", 0666),
                         ArchiveEntry::file(folder + "/tool", "#!/bin/sh\n", 0775),
                         ArchiveEntry::symlink(folder + "/notes/latest", "read-me.txt"),
                         ArchiveEntry::folder(folder + "/empty")}));
  auto unpacked = xupdate::unpack_release(h.dir / "r.tar.gz", "0.16.0", h.root);
  ASSERT_TRUE(unpacked.ok()) << unpacked.error().display();
  const auto dir = h.root / "0.16.0";
  EXPECT_EQ(*unpacked, dir);
  EXPECT_EQ(read_file(dir / "notes" / "read-me.txt"), "hello");
  // Read through the link, which shows that it was made as a link to its neighbour and resolves.
  EXPECT_EQ(read_file(dir / "notes" / "latest"), "hello");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "empty"));
  // Nobody but the owner may change what runs.
  using std::filesystem::perms;
  // Write permission for group and others is taken away while the execute bits stay: 0775 becomes
  // 0755 and 0666 becomes 0644.
  EXPECT_EQ(std::filesystem::status(dir / "quorvel-ai-chat").permissions(), perms(0755));
  EXPECT_EQ(std::filesystem::status(dir / "tool").permissions(), perms(0755));
  EXPECT_EQ(std::filesystem::status(dir / "notes" / "read-me.txt").permissions(), perms(0644));
  // The rest of the tree is the installation's: untouched.
  EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "0.16.0", "current"}));
  // Unpacking does not switch: the running version stays current until switch_current is called.
  EXPECT_EQ(update_fixture::link_of(h.root / "current"), "0.15.0");

  // Unpacked again over an earlier try: replaced whole.
  update_fixture::write_file(dir / "stale", "");
  ASSERT_TRUE(xupdate::unpack_release(h.dir / "r.tar.gz", "0.16.0", h.root).ok());
  // The file put into the folder by hand is gone, so the second unpacking did not merge into the
  // first.
  EXPECT_FALSE(std::filesystem::exists(dir / "stale"));
}

TEST(ReleaseArchive, AnEntryThatWouldLeaveItsFolderRefusesTheArchiveWhole) {
  const std::string folder = "lib/quorvel-ai-chat/0.16.0";
  struct Case {
    ArchiveEntry entry;
    std::string error;
  };
  // Names are judged by where they lead, also for entries outside the version's folder that would
  // not be unpacked, such as bin/out. A link target counts from the link's own folder: a/b ->
  // c/../../../x goes from a into c, then up three times, ending beside 0.16.0 and not in it. A
  // hard link is refused whatever it points at, here a file within the folder.
  const Case cases[] = {
      {ArchiveEntry::file(folder + "/../../../escaped", "x"), "archive path leaves its folder: " + folder + "/../../../escaped"},
      {ArchiveEntry::file("../escaped", "x"), "archive path leaves its folder: ../escaped"},
      {ArchiveEntry::file("share/../../escaped", "x"), "archive path leaves its folder: share/../../escaped"},
      {ArchiveEntry::file("/tmp/escaped", "x"), "archive path leaves its folder: /tmp/escaped"},
      {ArchiveEntry::symlink(folder + "/etc", "/etc"), "archive link leaves its folder: " + folder + "/etc -> /etc"},
      {ArchiveEntry::symlink(folder + "/up", "../.."), "archive link leaves its folder: " + folder + "/up -> ../.."},
      {ArchiveEntry::symlink(folder + "/a/b", "c/../../../x"),
       "archive link leaves its folder: " + folder + "/a/b -> c/../../../x"},
      {ArchiveEntry::symlink("bin/out", "/usr/bin/sh"), "archive link leaves its folder: bin/out -> /usr/bin/sh"},
      {ArchiveEntry::hardlink(folder + "/hard", folder + "/quorvel-ai-chat"), "unsupported archive entry: " + folder + "/hard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    UpdaterHarness h;
    // The hostile entry comes last: what came before is not written either.
    testing_support::write_tar_gz(h.dir / "r.tar.gz", h.release_entries("0.16.0", 0, {c.entry}));
    auto refused = xupdate::unpack_release(h.dir / "r.tar.gz", "0.16.0", h.root);
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().display(), c.error);
    // An unchanged root means that no 0.16.0 folder and no partial one under another name is left
    // behind.
    EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "current"}));
    EXPECT_FALSE(std::filesystem::exists(h.dir / "escaped"));
  }
}

TEST(ReleaseArchive, RefusesWhatIsNoReleaseOfTheVersion) {
  UpdaterHarness h;
  struct Case {
    std::string bytes;
    std::string version;
    std::string error;
  };
  // The first two archives are readable but lack the program: one holds another version, the other
  // has a folder where the program file should be. The last two cannot be read through, one being
  // plain text and the other cut after 200 bytes.
  const Case cases[] = {
      {h.release_archive("0.17.0"), "0.16.0", "archive holds no program for 0.16.0"},
      {h.archive_of({ArchiveEntry::folder("lib/quorvel-ai-chat/0.16.0/quorvel-ai-chat")}), "0.16.0",
       "archive holds no program for 0.16.0"},
      {"not an archive at all", "0.16.0", "unable to read the archive: "},
      {h.release_archive("0.16.0").substr(0, 200), "0.16.0", "unable to read the archive: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    update_fixture::write_file(h.dir / "r.tar.gz", c.bytes);
    auto refused = xupdate::unpack_release(h.dir / "r.tar.gz", c.version, h.root);
    ASSERT_TRUE(refused.is_error());
    // Compared by its beginning, because the archive errors end in a reason that is not fixed
    // here.
    EXPECT_TRUE(refused.error().display().starts_with(c.error)) << refused.error().display();
    EXPECT_EQ(h.root_entries(), (std::vector<std::string> {"0.15.0", "current"}));
  }
}

TEST(ReleaseArchive, TheReleaseScriptsArchiveIsCheckedAndAccepted) {
  // An installed tree as the install rules lay it out, archived and signed
  // by the script scripts/package uses.
  UpdaterHarness h;
  const auto stage = h.dir / "stage";
  for (const ArchiveEntry& e : h.release_entries("0.16.0")) {
    const auto path = stage / e.name;
    if (e.kind == ArchiveEntry::Kind::Folder) std::filesystem::create_directories(path);
    if (e.kind == ArchiveEntry::Kind::File) {
      update_fixture::write_file(path, e.content);
      // Set after the file is written, so that the script archives the tree with the modes the
      // entries ask for.
      std::filesystem::permissions(path, std::filesystem::perms(e.mode));
    }
    if (e.kind == ArchiveEntry::Kind::Symlink) {
      // Creating a link does not create the folders above it.
      std::filesystem::create_directories(path.parent_path());
      std::filesystem::create_directory_symlink(e.content, path);
    }
  }
  // The script signs with the harness's own private key, so the matching public key below can
  // check the result.
  h.releases.key().write_private_pem(h.dir / "key.pem");
  testing_support::SpawnedProcess script(
      {(testing_support::source_dir() / "scripts" / "release-archive").string(), stage.string(), "0.16.0",
       (h.dir / "key.pem").string(), (h.dir / "out").string()},
      {"PATH=/usr/bin:/bin"}, h.dir / "script.log");
  auto ended = script.wait(std::chrono::seconds(60));
  ASSERT_TRUE(ended);
  ASSERT_EQ(ended->exit_code, 0) << script.output();
  const auto archive = h.dir / "out" / "quorvel-ai-chat-0.16.0-linux-x86_64.tar.gz";
  const std::string bytes = read_file(archive);
  const std::string digest = testing_support::sha256_hex(bytes);
  // The line format of sha256sum: the digest, two spaces, then the bare file name without its
  // folder.
  EXPECT_EQ(read_file(archive.string() + ".sha256"), digest + "  quorvel-ai-chat-0.16.0-linux-x86_64.tar.gz\n");
  EXPECT_EQ(read_file(archive.string() + ".sig").size(), 64u);

  // Its record, as the release service serves it, passes every check.
  auto release = xupdate::parse_release(read_file(archive.string() + ".json"));
  ASSERT_TRUE(release.ok()) << release.error().display_chain();
  EXPECT_EQ(release->app_version.to_string(), "0.16.0");
  EXPECT_EQ(release->size, bytes.size());
  EXPECT_EQ(release->sha256, digest);
  EXPECT_TRUE(xupdate::check_release_record(*release).ok());
  auto key = xupdate::parse_release_key(h.releases.key().public_key_base64());
  ASSERT_TRUE(key.ok());
  // The size and digest in braces are measured from the file's bytes, so the record is compared
  // with the real archive and the signature is checked with the parsed key.
  EXPECT_TRUE(xupdate::verify_archive(archive, *release, {bytes.size(), digest}, *key).ok());
  ASSERT_TRUE(xupdate::unpack_release(archive, "0.16.0", h.root).ok());
  EXPECT_TRUE(std::filesystem::is_regular_file(h.root / "0.16.0" / "quorvel-ai-chat"));
}

}  // namespace
