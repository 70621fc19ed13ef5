#include "app/init_app.h"

#include "app/app_asset_manager.h"
#include "app/app_folders.h"

#include "app/onboarding/xinit.h"
#include "app/start_failure.h"
#include "app/xinit/components.h"
#include "app/xinit/key_bindings.h"
#include "app/xinit/machine_fingerprint.h"
#include "db/main_db.h"
#include "db/xinit.h"
#include "default-http-client/default_http_client.h"
#include "loom/app/app_manager.h"
#include "loom/text/platform_text_system.h"
#include "syntax/xinit.h"
#include "windows/ai_chat_window/ai_chat_window.h"
#include "xapp/xapp_host.h"
#include "xcrash-reporter/xinit.h"
#include "xdirs/xdirs.h"
#include "xkeychain/keychain.h"
#include "xkeychain/secret_service.h"
#include "xlog/xlog.h"
#include "xmath/xinit.h"
#include "xruntime/xruntime.h"
#include "xstd/panic.h"
#include "xupdate/init.h"

namespace quorvel_ai_chat::app {

using app_config_state::AppConfigState;
using app_state::AppState;
using loom::app::App;

namespace {

// Every ".ttf" under "fonts", added to the platform text system in one call
// (a platform that draws no text has none to add them to).
void register_builtin_fonts(App& app, const AppAssetManager& assets) {
  constexpr const char* kFatal = "Fonts should be initialized";
  auto paths = assets.list("fonts");
  if (!paths) xstd::panic(kFatal);
  std::vector<loom::text::FontData> fonts;
  for (const xstd::SharedString& path : *paths) {
    if (!path.view().ends_with(".ttf")) continue;
    auto bytes = assets.load(path.view());
    if (!bytes) xstd::panic(kFatal);
    if (*bytes) fonts.push_back(loom::text::FontData::from_static((*bytes)->bytes));
  }
  auto text_system = app.platform().text_system();
  if (text_system && !text_system->add_fonts(std::move(fonts))) xstd::panic(kFatal);
}

xupdate::UpdateSettings update_settings(const InitOptions& options, const AppConfigState& config) {
  if (options.update_settings) return *options.update_settings;
  xupdate::UpdateSettings settings = xupdate::UpdateSettings::for_this_build();
  if (config.release_service_url) settings.release_service_url = std::string(config.release_service_url->view());
  settings.update_dir = (options.data_dir ? *options.data_dir : data_dir()) / "update";
  return settings;
}

// The settings file, in a folder this user may write; else the failure
// box's text.
xstd::Result<std::filesystem::path> settings_file(const InitOptions& options) {
  auto path = options.config_path ? xstd::Result<std::filesystem::path>(*options.config_path)
                                  : AppConfigState::checked_default_path();
  if (path.ok()) {
    auto usable = AppConfigState::check_folder(*path);
    if (usable.ok()) return path;
    return xstd::error(settings_folder_failure_text(path->parent_path(), usable.error()));
  }
  return xstd::error(settings_folder_failure_text(xdirs::checked_config_dir(kFolderName).path, path.error()));
}

}  // namespace

xstd::Result<Started> init_app(App& app, InitOptions options) {
  // 1. Machine fingerprint, as a tag of the crash reports.
  if (xcrash_reporter::is_active()) {
    if (auto fingerprint = xinit::compute_machine_fingerprint()) xcrash_reporter::set_tag("machine_fingerprint", *fingerprint);
  }

  // 2. The shared HTTP client: Accept "*/*", a desktop browser's User-Agent, 300 s per request.
  std::shared_ptr<http_client::HttpClient> client = default_http_client::DefaultHttpClient::create();

  // 3. Application state (reads the settings file, builds the providers).
  app_state::AppStateOptions state_options;
  state_options.config_path = TRY(settings_file(options));
  state_options.read_github_token_from_environment = options.read_github_token_from_environment;
  auto app_state = app.new_entity<AppState>(
      [&](loom::app::Context<AppState>& cx) { return AppState::create(client, cx, std::move(state_options)); });
  const AppState& state = app_state.read(app);
  auto config_entity = state.app_config_state;
  auto update_state = state.update_state;

  // 4. The settings as read.
  XLOG_DEBUG("quorvel_ai_chat", "{}", config_entity.read(app).debug());

  // 5. Built-in fonts, in list order and one call.
  auto assets = std::make_shared<const AppAssetManager>();
  register_builtin_fonts(app, *assets);

  // 6. Updater: its check interval, its quit hook and its global; the
  //    release service the settings name over the build's, archives in
  //    the data folder's "update".
  xupdate::init(app, client, update_state, update_settings(options, config_entity.read(app)));

  // 7. Credential store front.
  std::shared_ptr<xkeychain::CredentialStore> store = options.credential_store;
  if (!store) store = std::make_shared<xkeychain::SecretServiceStore>();
  app.set_global(xkeychain::Keychain::platform(std::move(store), xstd::SharedString("quorvel-ai-chat")));
  // NOTE: a keyring that does not answer must not hold the quit: the reads
  // in flight end and later ones are refused.
  app.on_app_quit([](App& app) -> scheduler::Task<void> {
       app.global<xkeychain::Keychain>().cut_off_pending();
       co_return;
     })
      .detach();

  // 8. App actions: the release global, quit on the last window, Quit, About, Close Window.
  xapp::AppInitHost init_host(app);
  xapp::init(init_host);

  // 9. The async I/O runtime (5 workers).
  xruntime::init(app);

  // 10. Code highlighting: fonts and the syntax manager with the theme in
  //     use (so a dark start shows dark code); queries compile on first use.
  if (!syntax::init(app, state.syntax_theme_state.read(app).theme_in_use()))
    xstd::panic("Syntax should be initialized");

  // 11. Math typesetting: the TypstManager with the markup's library and the
  //     built-in fonts' book, each face parsed once.
  xmath::init(app);

  // 12. Components and theme: default key bindings, the select's kit icons,
  //     the Theme global and the mode in effect.
  xinit::init_components_and_theme(app, config_entity.read(app));
  xinit::init_theme_mode(app, state.theme_mode_state, state.syntax_theme_state);

  // 13. Main database, opened and migrated before anything goes on.
  const std::filesystem::path data_folder = options.data_dir ? *options.data_dir : data_dir();
  auto main_db = db::open_main_db(data_folder);
  if (main_db.is_error())
    return xstd::error(database_failure_text(db::main_db::main_db_path(data_folder), main_db.error()));
  app.set_global(std::move(main_db).value());

  // 14. Global key bindings and the database's quit hook.
  xinit::bind_new_conversation_key(app);
  db::main_db::register_close_on_quit(app);
  xinit::bind_send_keys(app);
  xinit::bind_menu_keys(app);
  windows::ai_chat_window::listen_for_new_conversation(app);

  // 15. Onboarding conversations, once per database.
  onboarding::xinit(app, config_entity);

  // 16. Start-up breadcrumb.
  if (xcrash_reporter::is_active()) xcrash_reporter::add_breadcrumb({"App initialized", "lifecycle"});

  // 17. Menus, the embedded asset source and the application's HTTP client.
  app.set_menus(xinit::app_menus());
  app.set_asset_source(assets);
  app.set_http_client(client);

  // 18. The chat window, brought to the front over other programs'.
  app.platform().activate(true);
  auto builder = windows::ai_chat_window::chat_window_builder(config_entity.read(app), app_state, app);
  auto opened = app.open_window(std::move(builder));
  if (opened.is_error()) xstd::panic("called `Result::unwrap()` on an `Err` value: " + opened.error().display_chain());

  return Started {app_state, opened.value()};
}

}  // namespace quorvel_ai_chat::app
