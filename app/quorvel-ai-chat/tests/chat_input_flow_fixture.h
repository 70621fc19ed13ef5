#pragma once
// The chat window of a new user over a loopback Ollama server named in the
// settings file: its model list ("llama3.2", fetched by the refresh a
// second after the window opens) and a streamed chat reply ("Hel", "lo");
// the keys and texts the flows type, the toasts and the pending message.

#include <chrono>
#include <string>
#include <vector>

#include "chat_sidebar_fixture.h"
#include "testing/http_server.h"
#include "testing/ollama_server.h"
#include "windows/xtoaster/xtoaster.h"

namespace test_fixtures {

// Whether the app state's model list holds the provider's model.
inline bool offers_model(ChatUi& ui, const char* provider, const char* model) {
  return ui.with_app([&](App& app) {
    return quorvel_ai_chat::app::app_state::find_provider_model(xstd::SharedString(std::string(provider)),
                                                                xstd::SharedString(std::string(model)), ui.launch->started.app_state, app)
        .has_value();
  });
}

struct LoopbackOllama {
  testing_support::HttpServer server;
  LoopbackOllama() {
    server.route("GET", "/api/tags",
                 testing_support::Reply::json(
                     R"({"models":[{"name":"llama3.2","modified_at":"2025-01-01T00:00:00Z","size":2019393189}]})"));
    server.route("POST", "/api/chat", [](const testing_support::ServedRequest&) {
      return testing_support::Reply::chunks({testing_support::ollama_chat_line("Hel"), testing_support::ollama_chat_line("lo"),
                                             testing_support::ollama_done_line(26, 2)},
                                            std::chrono::milliseconds(0), false, "application/x-ndjson");
    });
  }
  std::vector<testing_support::ServedRequest> chats() const {
    std::vector<testing_support::ServedRequest> out;
    for (auto& r : server.requests())
      if (r.path == "/api/chat") out.push_back(r);
    return out;
  }
};

struct ChatFlow {
  LoopbackOllama ollama;
  ChatUi ui;

  explicit ChatFlow(std::uint8_t variant = 0, const std::function<void(Pool&)>& seed = nullptr)
      : ui(seed, variant,
           [this](Home& home) {
             auto config = AppConfigState::load_from(home.config_path);
             config.ollama_api_url = xstd::SharedString(ollama.server.url(""));
             EXPECT_TRUE(config.save().ok());
           },
           true) {}

  // The first model-list refresh: a second after the window opened.
  void fetch_models() {
    ui.launch->cx.platform().advance_clock(std::chrono::seconds(1));
    ui.settle([&] { return has_model("ollama", "llama3.2"); });
  }
  bool has_model(const char* provider, const char* model) { return offers_model(ui, provider, model); }
  std::vector<std::string> toasts() {
    return ui.with_app(
        [&](App& app) { return quorvel_ai_chat::windows::xtoaster::toast_texts(app, ui.state().read(app).toaster_entity); });
  }
  std::uint8_t tab() {
    return ui.with_app([&](App& app) { return ui.state().read(app).ai_chat_content_tab_entity.read(app).value; });
  }
  void set_tab(std::uint8_t value) {
    ui.with_app([&](App& app) {
      ui.state().read(app).ai_chat_content_tab_entity.update(app, [&](chat::AIChatContentTab& t, auto& cx) {
        t.value = value;
        cx.notify();
      });
    });
    ui.draw();
  }
  std::optional<std::string> pending_text() {
    return ui.with_app([&](App& app) -> std::optional<std::string> {
      const auto& t = ui.state().read(app).transient_conversation_entity.read(app);
      if (!t.message_content) return std::nullopt;
      return std::string(t.message_content->view());
    });
  }
  std::uint32_t rows() {
    return ui.with_app([&](App& app) { return ui.state().read(app).message_text_area_rows; });
  }
  // The model for the new conversation, as the picker would set it.
  void choose_model(const char* provider, const char* model) {
    ui.with_app([&](App& app) {
      ui.state().read(app).transient_thread_entity.update(app, [&](quorvel_ai_chat::models::thread::TransientThread& t, auto& cx) {
        t.settings.provider_id = xstd::SharedString(std::string(provider));
        t.settings.model_id = xstd::SharedString(std::string(model));
        cx.notify();
      });
    });
    ui.draw();
  }
  // Clicks the middle of the named bounds, then lets a popover enter.
  void click(const std::string& name) {
    ASSERT_TRUE(ui.click(name));
    ui.animate(4);
  }
  std::int64_t count_of(const char* sql) {
    auto pool = ui.pool();
    return count(pool, xdb::sqlite::Statement(xdb::sqlite::Sql::program_text(sql)));
  }
};

}  // namespace test_fixtures
