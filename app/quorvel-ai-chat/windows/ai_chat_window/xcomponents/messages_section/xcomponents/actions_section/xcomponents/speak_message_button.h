#pragma once
// The Speak button of a message's action row. A click reads the message's
// text aloud (its markdown without the file tags, see content_speech_text)
// through OpenAI's speech API ("gpt-4o-mini-tts"), whatever provider the
// message's thread uses: the audio is streamed into a new file in the
// system's temporary folder (a fresh UUID, no extension), played on the
// default output device, and removed once played or failed. The click returns at once;
// nothing tracks or stops the speech, and a failure at any step shows as a
// toast in the chat window.
//
//   auto speak = speak_message_click_handler(app_state, markdown, window_state.toaster);
//   button.on_click(std::move(speak));   // called by reference on every click
//
// Main thread only: the handler, its entity handles and the waiting task.
// The request, the file and the playback run on the async runtime with
// their own copies.

#include <optional>
#include <string_view>

#include "ai/provider/provider.h"
#include "loom/app/app.h"
#include "scheduler/task.h"
#include "windows/xtoaster/xtoaster.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"

namespace loom::components {
struct ClickEvent;
}

namespace quorvel_ai_chat::app::app_state {
struct AppState;
}

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

inline constexpr std::string_view kSpeakMessageTarget =
    "quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::"
    "xcomponents::speak_message_button";
inline constexpr std::string_view kSpeechModel = "gpt-4o-mini-tts";

// The click. Reads the provider entity; with a text, copies the text and
// the provider value and starts the speech on the runtime, awaited by a
// detached main-thread task that holds a new handle of the toaster. In
// every case the click goes no further than the button. The captured
// values are only read.
void speak_message(const loom::app::Entity<ai::provider::Provider>& provider,
                   const std::optional<xstd::SharedString>& markdown,
                   const loom::app::Entity<xtoaster::Toaster>& toaster, const loom::components::ClickEvent& event,
                   loom::app::Window& window, loom::app::App& app);

// The speech (runtime worker): the request, then for each audio body in
// order a new file, streamed as it arrives, then played to its end on a
// blocking thread, then removed. The first error ends it (its file removed
// too); later bodies are skipped.
scheduler::Task<xstd::Result<void>> speak_markdown(xstd::SharedString markdown, ai::provider::Provider provider);

// The waiting task (main thread): a failed speech is logged at DEBUG as
// "error_message=" and the quoted text, then shown as a toast that stays,
// unless the application (or the toaster) is gone. Never fails itself.
scheduler::Task<xstd::Result<void>> report_speech(scheduler::Task<xstd::Result<void>> speech, loom::app::WeakApp app,
                                                  loom::app::WeakEntity<xtoaster::Toaster> toaster);

// The Speak button's click handler: the OpenAI provider entity, the
// message's markdown (none when the message has no content) and the
// window's toaster, captured when the row was built.
class SpeakMessageClickHandler {
 public:
  SpeakMessageClickHandler(loom::app::Entity<ai::provider::Provider> provider, std::optional<xstd::SharedString> markdown,
                           loom::app::Entity<xtoaster::Toaster> toaster)
      : m_toaster(std::move(toaster)), m_markdown(std::move(markdown)), m_provider(std::move(provider)) {}
  SpeakMessageClickHandler(const SpeakMessageClickHandler&) = default;
  SpeakMessageClickHandler(SpeakMessageClickHandler&&) noexcept = default;
  SpeakMessageClickHandler& operator=(const SpeakMessageClickHandler&) = default;
  SpeakMessageClickHandler& operator=(SpeakMessageClickHandler&&) noexcept = default;
  ~SpeakMessageClickHandler() { release(); }

  // By reference, as often as the button is clicked: the values stay.
  void operator()(const loom::components::ClickEvent& event, loom::app::Window& window, loom::app::App& app) const& {
    speak_message(m_provider, m_markdown, m_toaster, event, window, app);
  }
  // By value, once: the same, then the values are let go.
  void operator()(const loom::components::ClickEvent& event, loom::app::Window& window, loom::app::App& app) && {
    speak_message(m_provider, m_markdown, m_toaster, event, window, app);
    release();
  }

  // Lets go of the provider handle, then the text, then the toaster handle.
  void release() {
    m_provider = {};
    m_markdown.reset();
    m_toaster = {};
  }

  const loom::app::Entity<ai::provider::Provider>& provider() const { return m_provider; }
  const std::optional<xstd::SharedString>& markdown() const { return m_markdown; }
  const loom::app::Entity<xtoaster::Toaster>& toaster() const { return m_toaster; }

 private:
  // Declared in reverse release order, so that a plain destruction lets go
  // in the same order too.
  loom::app::Entity<xtoaster::Toaster> m_toaster;
  std::optional<xstd::SharedString> m_markdown;
  loom::app::Entity<ai::provider::Provider> m_provider;
};

// The handler of a message's Speak button as the action row builds it:
// speech always goes through the application's OpenAI provider, whatever
// provider the message's thread uses.
SpeakMessageClickHandler speak_message_click_handler(const ::quorvel_ai_chat::app::app_state::AppState& state,
                                                     std::optional<xstd::SharedString> markdown,
                                                     loom::app::Entity<xtoaster::Toaster> toaster);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
