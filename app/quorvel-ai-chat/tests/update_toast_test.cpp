// The updater in the running program: the chat window's opening starts the
// release checks against a loopback release service, a signed release
// found is installed once beside the running version and announced by a
// toast that stays and restarts into the new version on a click.

#include <gtest/gtest.h>

#include "chat_sidebar_fixture.h"
#include "xlog/xlog.h"
#include "loom/app/app_manager.h"
#include "quorvel-ui/components/toaster/toast.h"
#include "testing/release_archive.h"
#include "testing/release_server.h"
#include "testing/source_dir.h"
#include "testing/spawned_process.h"
#include "testing/test_program.h"
#include "windows/xtoaster/xtoaster.h"
#include "xupdate/install_layout.h"

namespace {

using namespace test_fixtures;
using testing_support::ArchiveEntry;
using testing_support::lines_of;
using testing_support::read_file;
namespace toast = quorvel_ui::components::toaster::toast;

// Version 0.15.0 installed under a prefix of its own, as the install rules
// lay it out, each version's program noting its start.
struct UpdatingProgram {
  testing_support::ReleaseServer releases;
  // The paths below are built from this directory, so it must stay declared above them. The ui
  // comes last and is therefore destroyed first, while the release server and the files still
  // exist.
  testing_support::TempDir install;
  std::filesystem::path root = install / "lib" / "quorvel-ai-chat";
  std::filesystem::path launcher = install / "bin" / "quorvel-ai-chat";
  std::filesystem::path starts = install / "starts";
  std::unique_ptr<ChatUi> ui;

  // Shell text that appends the version to the starts file, so the lines of that file tell which
  // versions ran and in what order. It has no interpreter line, which is why the archive entry
  // below puts "#!/bin/sh" in front.
  std::string program(std::string_view version) const {
    return "echo " + std::string(version) + " >> '" + starts.string() + "'\n";
  }
  UpdatingProgram() {
    testing_support::write_program(root / "0.15.0" / "quorvel-ai-chat", program("0.15.0"));
    // The link target is relative, so it resolves inside root: "current" leads to root/0.15.0
    // until an update points it elsewhere.
    std::filesystem::create_directory_symlink("0.15.0", root / "current");
    std::filesystem::create_directories(launcher.parent_path());
    std::filesystem::copy_file(testing_support::source_dir() / "app/quorvel-ai-chat/install/quorvel-ai-chat.sh", launcher);
    std::filesystem::permissions(launcher, std::filesystem::perms(0755));
    // The archive repeats the installed layout: the launcher, the program in a directory named
    // after its version, and a "current" link to that version.
    testing_support::write_tar_gz(
        install / "release.tar.gz",
        {ArchiveEntry::file("bin/quorvel-ai-chat", read_file(launcher), 0755),
         ArchiveEntry::file("lib/quorvel-ai-chat/0.16.0/quorvel-ai-chat", "#!/bin/sh\n" + program("0.16.0"), 0755),
         ArchiveEntry::symlink("lib/quorvel-ai-chat/current", "0.16.0")});
    releases.publish("0.16.0", read_file(install / "release.tar.gz"));
    // Built last, because opening the window starts the release checks: the old version must be
    // installed and the release published by then. The settings callback reads the server's URL
    // and key through this.
    ui = std::make_unique<ChatUi>(nullptr, 0, [this](Home& home) {
      xupdate::UpdateSettings settings;
      settings.release_service_url = releases.url();
      settings.release_public_key = releases.key().public_key_base64();
      settings.os = "linux";
      settings.arch = "x86_64";
      // The loopback release service speaks plain HTTP, which the URL policy has to be told to
      // accept.
      settings.url_policy.allow_loopback_http = true;
      // The running process is the test binary, so the updater is told that 0.15.0 under root is
      // the running program. The path is captured by value, so the callback does not depend on
      // this object.
      settings.executable_path = [p = root / "0.15.0" / "quorvel-ai-chat"]() -> xstd::Result<std::filesystem::path> {
        return p;
      };
      settings.update_dir = install / "data" / "update";
      home.update_settings = settings;
    });
  }
  std::vector<std::string> toasts() {
    return ui->with_app([&](App& app) {
      return quorvel_ai_chat::windows::xtoaster::toast_texts(app, ui->state().read(app).toaster_entity);
    });
  }
};

TEST(UpdateToast, AnUpdateFoundAsTheWindowOpensIsInstalledOnceToastedAndRestartsIntoTheNewVersion) {
  UpdatingProgram p;
  p.ui->settle([&] { return p.toasts().size() == 1; });
  EXPECT_EQ(p.toasts(), (std::vector<std::string> {"Click to update to v0.16.0"}));
  // The link has moved from 0.15.0 to 0.16.0, so the next start through "current" gets the new
  // version.
  EXPECT_EQ(xupdate::link_target(p.root / "current"), "0.16.0");
  // Neither program has run yet: installing must not start anything. It also means that a line
  // found later can come from nothing but the restart.
  EXPECT_TRUE(lines_of(p.starts).empty());
  // The window came to the front at the start.
  EXPECT_EQ(p.ui->launch->cx.platform().activations(), std::vector<bool> {true});

  // The toast stays until closed and restarts the program when clicked.
  p.ui->with_app([&](App& app) {
    const auto& entry = p.ui->state().read(app).toaster_entity.read(app).toasts.read(app).toasts.front();
    const auto shown = loom::entity::Entity<toast::Toast>::from_any(entry.view.entity());
    const auto& state = shown.read(app).state->get();
    // No duration means that no timer closes the toast.
    EXPECT_FALSE(state.duration);
    ASSERT_TRUE(state.final_wrapper);
    // target gives null unless the stored callable is a plain function pointer of exactly this
    // signature. A lambda wrapped round restart_on_click would fail here, so the null check must
    // come before the comparison.
    auto* hook = state.final_wrapper->target<loom::components::Div (*)(loom::components::Div)>();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(*hook, &toast::restart_on_click);
  });

  // An hour later the service still names 0.16.0: nothing is fetched
  // again, and no second toast comes.
  p.ui->launch->cx.advance_clock(std::chrono::seconds(3600));
  // One request to /release came from the window's opening and the second from the hourly check,
  // so waiting for two shows that the check has really run again.
  p.ui->settle([&] { return p.releases.requests_to("/release") == 2; });
  // A further second and a redraw give an unwanted second toast the chance to appear before the
  // counts are read.
  p.ui->launch->cx.advance_clock(std::chrono::seconds(1));
  p.ui->draw();
  EXPECT_EQ(p.releases.requests_to(testing_support::ReleaseServer::archive_path("0.16.0")), 1u);
  EXPECT_EQ(p.toasts().size(), 1u);

  // The restart starts the launcher, which starts the new version.
  p.ui->with_app([](App& app) { app.restart(); });
  // The restart path is the launcher and not the 0.15.0 executable. Restarting the versioned path
  // would bring the old program back.
  ASSERT_EQ(p.ui->launch->cx.platform().restart_path(), p.launcher.string());
  testing_support::SpawnedProcess restarted({p.launcher.string()}, {"PATH=/usr/bin:/bin"}, p.install / "restart.log");
  ASSERT_TRUE(restarted.wait(std::chrono::seconds(60)));
  // Exactly one line: the launcher followed the new link, and 0.15.0 was not started on the way.
  EXPECT_EQ(lines_of(p.starts), (std::vector<std::string> {"0.16.0"}));
  p.ui->with_app([](App& app) { loom::app::app_manager::handle_platform_quit(app); });
}

TEST(UpdateToast, EachUpdatedNotificationShowsOneToastAndOtherStatesNone) {
  ChatUi ui;
  xlog::ScopedCapture capture;
  // Sets the status by hand and notifies, so the toasts are tested without a release service. The
  // draw after it lets the window react before the next status replaces this one.
  auto notify = [&](xupdate::UpdateStatus status) {
    ui.with_app([&](App& app) {
      ui.launch->started.app_state.read(app).update_state.update(app, [&](xupdate::UpdateState& s, auto& cx) {
        s.status = status;
        cx.notify();
      });
    });
    ui.draw();
  };
  auto texts = [&] {
    return ui.with_app([&](App& app) {
      return quorvel_ai_chat::windows::xtoaster::toast_texts(app, ui.state().read(app).toaster_entity);
    });
  };
  notify({xupdate::UpdateStatus::Kind::Downloading, std::nullopt});
  notify({xupdate::UpdateStatus::Kind::Installing, std::nullopt});
  notify(xupdate::UpdateStatus::idle());
  // Downloading, installing and idle are all notified above, and none of them may show a toast or
  // write the log line.
  EXPECT_TRUE(texts().empty());
  EXPECT_FALSE(capture.contains("quorvel_ui::xtoaster::app", "toast_app_update"));
  notify(xupdate::UpdateStatus::updated(xupdate::SemanticVersion::parse("1.0.0-beta.2").value()));
  // The same version is notified twice on purpose: toasts are not merged by version, so two equal
  // texts are expected. The pre-release suffix "-beta.2" must also appear in the text unshortened.
  notify(xupdate::UpdateStatus::updated(xupdate::SemanticVersion::parse("1.0.0-beta.2").value()));
  EXPECT_EQ(texts(), (std::vector<std::string> {"Click to update to v1.0.0-beta.2", "Click to update to v1.0.0-beta.2"}));
  EXPECT_TRUE(capture.contains("quorvel_ui::xtoaster::app", "toast_app_update"));
}

}  // namespace
