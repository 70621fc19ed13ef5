// The updater in the running program: the chat window's opening starts the
// release checks against a loopback release service, an update found is
// installed once and announced by a toast that stays and restarts on a
// click, and the quit hands the waiting update to the update helper.

#include <gtest/gtest.h>

#include "chat_sidebar_fixture.h"
#include "xlog/xlog.h"
#include "loom/app/app_manager.h"
#include "quorvel-ui/components/toaster/toast.h"
#include "testing/http_server.h"
#include "testing/test_program.h"
#include "windows/xtoaster/xtoaster.h"

namespace {

using namespace test_fixtures;
using testing_support::lines_of;
using testing_support::recording_script;
using testing_support::Reply;
namespace toast = quorvel_ui::components::toaster::toast;

struct UpdatingProgram {
  testing_support::HttpServer server;
  testing_support::TempDir install;
  std::filesystem::path program = install / "quorvel-ai-chat";
  std::unique_ptr<ChatUi> ui;

  UpdatingProgram() {
    testing_support::write_file(program, "");
    server.route("GET", "/release",
                 Reply::json(R"({"appVersion":"0.16.0","url":")" + server.url("/setup") + R"("})"));
    // As a real installer does, it leaves the waiting-update marker.
    server.route("GET", "/setup", Reply::text("#!/bin/sh\n" + recording_script(install / "installer-args", 0, {},
                                                                                  "printf 0.16.0 > \"$(dirname \"$0\")/version.txt\"\n")));
    testing_support::write_program(install / "helpers" / "Update Helper", recording_script(install / "helper-args"));
    ui = std::make_unique<ChatUi>(nullptr, 0, [this](Home& home) {
      xupdate::UpdateSettings settings;
      settings.release_service_url = server.url("");
      settings.os = "linux";
      settings.arch = "x86_64";
      settings.url_policy.allow_loopback_http = true;
      settings.executable_path = [p = program]() -> xstd::Result<std::filesystem::path> { return p; };
      home.update_settings = settings;
    });
  }
  std::vector<std::string> toasts() {
    return ui->with_app([&](App& app) {
      return quorvel_ai_chat::windows::xtoaster::toast_texts(app, ui->state().read(app).toaster_entity);
    });
  }
  std::size_t requests_to(std::string_view path) {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }
};

TEST(UpdateToast, AnUpdateFoundAsTheWindowOpensIsInstalledOnceToastedAndHandedOverAtQuit) {
  UpdatingProgram p;
  p.ui->settle([&] { return p.toasts().size() == 1; });
  EXPECT_EQ(p.toasts(), (std::vector<std::string> {"Click to update to v0.16.0"}));
  EXPECT_EQ(lines_of(p.install / "installer-args"),
            (std::vector<std::string> {"/verysilent", "/update=true", "!desktopicon", "!quicklaunchicon"}));
  // The window came to the front at the start.
  EXPECT_EQ(p.ui->launch->cx.platform().activations(), std::vector<bool> {true});

  // The toast stays until closed and restarts the program when clicked.
  p.ui->with_app([&](App& app) {
    const auto& entry = p.ui->state().read(app).toaster_entity.read(app).toasts.read(app).toasts.front();
    const auto shown = loom::entity::Entity<toast::Toast>::from_any(entry.view.entity());
    const auto& state = shown.read(app).state->get();
    EXPECT_FALSE(state.duration);
    ASSERT_TRUE(state.final_wrapper);
    auto* hook = state.final_wrapper->target<loom::components::Div (*)(loom::components::Div)>();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(*hook, &toast::restart_on_click);
  });

  // An hour later the service still names 0.16.0: nothing is fetched or
  // run again, and no second toast comes.
  p.ui->launch->cx.advance_clock(std::chrono::seconds(3600));
  p.ui->settle([&] { return p.requests_to("/release") == 2; });
  p.ui->launch->cx.advance_clock(std::chrono::seconds(1));
  p.ui->draw();
  EXPECT_EQ(p.requests_to("/setup"), 1u);
  EXPECT_EQ(p.toasts().size(), 1u);

  // Quitting starts the update helper.
  p.ui->with_app([](App& app) { loom::app::app_manager::handle_platform_quit(app); });
  EXPECT_EQ(lines_of(p.install / "helper-args"), (std::vector<std::string> {"--open", "false"}));
}

TEST(UpdateToast, EachUpdatedNotificationShowsOneToastAndOtherStatesNone) {
  ChatUi ui;
  xlog::ScopedCapture capture;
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
  EXPECT_TRUE(texts().empty());
  EXPECT_FALSE(capture.contains("quorvel_ui::xtoaster::app", "toast_app_update"));
  notify(xupdate::UpdateStatus::updated(xupdate::SemanticVersion::parse("1.0.0-beta.2").value()));
  notify(xupdate::UpdateStatus::updated(xupdate::SemanticVersion::parse("1.0.0-beta.2").value()));
  EXPECT_EQ(texts(), (std::vector<std::string> {"Click to update to v1.0.0-beta.2", "Click to update to v1.0.0-beta.2"}));
  EXPECT_TRUE(capture.contains("quorvel_ui::xtoaster::app", "toast_app_update"));
}

}  // namespace
