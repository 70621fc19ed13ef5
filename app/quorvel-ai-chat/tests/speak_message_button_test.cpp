// The Speak button's click handler against a loopback server speaking
// OpenAI's /v1/audio/speech, a real temporary folder (TMPDIR points into
// the test's own folder) and SDL's dummy audio driver, which plays the
// short clips made here in real time, unheard. A driver that does not exist
// stands for a machine without sound. Clips are tens of milliseconds long.
// The audio file lives only while its speech does: it is gone afterwards,
// whether the playback ended or failed.

#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/speak_message_button.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <regex>

#include "engine_fixture.h"
#include "loom/components/interactivity.h"
#include "testing/audio_clip.h"
#include "testing/media_server.h"
#include "xlog/xlog.h"

namespace {

using namespace test_fixtures;
using loom::app::Window;
using loom::components::ClickEvent;
using quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents::kSpeakMessageTarget;
using quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents::report_speech;
using quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents::speak_message_click_handler;
using quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents::SpeakMessageClickHandler;
using testing_support::ClipFormat;
using testing_support::MediaServer;
using testing_support::Reply;
using testing_support::ServedRequest;
using testing_support::tone_clip;

constexpr const char* kNoSound = "no-such-audio-driver";

// One environment variable set for the test's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::string value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

Reply audio(std::string bytes) {
  Reply reply = Reply::text(std::move(bytes));
  reply.content_type = "audio/mpeg";
  return reply;
}

bool is_uuid_name(const std::string& name) {
  static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(name, uuid);
}

// A chat window's pieces: the app state's OpenAI provider on a loopback
// server, the window's toaster, a window to click in and a temporary
// folder of the test's own.
struct Speaker {
  MediaServer server;
  testing_support::TempDir tmp_root;
  std::filesystem::path tmp = tmp_root / "tmp";
  std::optional<ScopedEnv> tmpdir;
  ScopedEnv driver;
  std::unique_ptr<EngineHarness> h;
  loom::app::AnyWindowHandle window;

  explicit Speaker(const char* audio_driver = "dummy", bool with_key = true) : driver("SDL_AUDIODRIVER", audio_driver) {
    h = std::make_unique<EngineHarness>();
    // After the harness, whose own folders stay where they were.
    std::filesystem::create_directories(tmp);
    tmpdir.emplace("TMPDIR", tmp.string());
    h->configure(ProviderKind::OpenAI, server.base_url(), with_key);
    loom::window::WindowBuilder builder;
    builder.build_root_view = [](Window&, App&) -> Window::Renderer { return [](Window&, App&) {}; };
    window = h->cx().update([&](App& app) { return app.open_window(std::move(builder)).value(); });
  }
  ~Speaker() {
    wait();
    h.reset();
  }

  SpeakMessageClickHandler handler(std::optional<std::string> markdown) {
    return h->cx().update([&](App& app) {
      std::optional<xstd::SharedString> text;
      if (markdown) text = xstd::SharedString(*markdown);
      return speak_message_click_handler(h->app_state.read(app), std::move(text), h->toaster);
    });
  }
  // Clicks by reference; whether the click went on past the button.
  bool click(const SpeakMessageClickHandler& speak) {
    bool propagating = true;
    h->cx().update([&](App& app) {
      app.update_window(window, [&](Window& w, App& a) {
           w.propagate();
           speak(ClickEvent { ClickEvent::Keyboard { ClickEvent::Keyboard::Key::Enter, {} } }, w, a);
           propagating = w.propagating();
         })
          .value();
    });
    return propagating;
  }
  void click_by_value(SpeakMessageClickHandler& speak) {
    h->cx().update([&](App& app) {
      app.update_window(window, [&](Window& w, App& a) {
           std::move(speak)(ClickEvent { ClickEvent::Keyboard { ClickEvent::Keyboard::Key::Enter, {} } }, w, a);
         })
          .value();
    });
  }
  // Until every speech started has ended and been reported.
  bool wait() {
    bool done = run_until(h->cx(), [&] {
      return h->cx().update([](App& app) { return xruntime::global_runtime(app).runtime().work_in_flight(); }) == 0;
    });
    h->cx().run_until_parked();
    return done;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<ServedRequest> requests() const { return server.requests_to("POST", "/v1/audio/speech"); }
};

TEST(SpeakMessageButton, ReadsTheMarkdownThroughOpenAIIntoANewFileAndPlaysIt) {
  Speaker s;
  const std::string mp3 = tone_clip(ClipFormat::Mp3, std::chrono::milliseconds(30));
  s.server.answer("POST", "/v1/audio/speech", audio(mp3));
  const std::string markdown = "Look: ![cat](file:///home/me/cat.png)\n\n**bold** \"quoted\"";
  auto speak = s.handler(markdown);
  EXPECT_FALSE(s.click(speak));
  ASSERT_TRUE(s.wait());

  auto served = s.requests();
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].body,
            R"x({"model":"gpt-4o-mini-tts","input":"Look: ![cat](file:///home/me/cat.png)\n\n**bold** \"quoted\"","voice":"alloy","response_format":"mp3"})x");
  EXPECT_EQ(served[0].header("Authorization"), std::optional<std::string>(std::string("Bearer ") + kEngineKey));
  // Played to its end (the clip decoded), then removed.
  EXPECT_EQ(s.files(), std::vector<std::string> {});
  EXPECT_EQ(s.h->toasts(), std::vector<std::string> {});
  // Called by reference: the handler keeps its values.
  ASSERT_TRUE(speak.markdown());
  EXPECT_EQ(speak.markdown()->view(), markdown);
  EXPECT_EQ(speak.toaster().entity_id(), s.h->toaster.entity_id());
  EXPECT_FALSE(speak.provider().empty());
}

// Whatever the thread's provider, the speech goes to OpenAI.
TEST(SpeakMessageButton, AMessageOfAnotherProvidersThreadIsStillReadByOpenAI) {
  Speaker s(kNoSound);
  MediaServer other;
  s.h->configure(ProviderKind::Anthropic, other.base_url());
  auto thread = s.h->add_thread(ProviderKind::Anthropic);
  s.server.answer("POST", "/v1/audio/speech", audio("x"));
  s.click(s.handler("hello"));
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(s.requests().size(), 1u);
  EXPECT_TRUE(other.requests().empty());
  thread = {};
}

struct Failure {
  const char* what;
  const char* driver;
  bool with_key;
  std::optional<Reply> reply;
  std::string toast_prefix;
  std::size_t requests;
};

TEST(SpeakMessageButton, EachFailureEndsInOneToastWithItsText) {
  const std::string mp3 = tone_clip(ClipFormat::Mp3, std::chrono::milliseconds(20));
  const std::string text = "a plain reply that is no sound at all, only words";
  const Failure cases[] = {
    { "no OpenAI key: nothing is sent", "dummy", false, std::nullopt,
      "Provide your OpenAI API key in settings to continue", 0 },
    { "the API's own error", "dummy", true,
      Reply::json(R"({"error":{"message":"Incorrect API key provided: sk-lo***","type":"invalid_request_error"}})", 401),
      "Incorrect API key provided: sk-lo***", 1 },
    { "no audio output: the file goes too", kNoSound, true, audio(mp3), "audio output is unavailable: ", 1 },
    { "audio that does not decode: the file goes too", "dummy", true, audio(text), "unsupported or invalid audio: ", 1 },
  };
  for (const Failure& c : cases) {
    Speaker s(c.driver, c.with_key);
    if (c.reply) s.server.answer("POST", "/v1/audio/speech", *c.reply);
    xlog::ScopedCapture log;
    EXPECT_FALSE(s.click(s.handler("speak this"))) << c.what;
    ASSERT_TRUE(s.wait()) << c.what;
    auto toasts = s.h->toasts();
    ASSERT_EQ(toasts.size(), 1u) << c.what;
    EXPECT_EQ(toasts[0].rfind(c.toast_prefix, 0), 0u) << c.what << ": " << toasts[0];
    EXPECT_TRUE(log.contains(kSpeakMessageTarget, "error_message=\"" + toasts[0] + "\"")) << c.what;
    EXPECT_EQ(s.requests().size(), c.requests) << c.what;
    EXPECT_EQ(s.files(), std::vector<std::string> {}) << c.what;
  }
}

TEST(SpeakMessageButton, WithoutATextNothingStartsAndTheClickStopsAtTheButton) {
  Speaker s;
  auto speak = s.handler(std::nullopt);
  EXPECT_FALSE(s.click(speak));
  ASSERT_TRUE(s.wait());
  EXPECT_TRUE(s.requests().empty());
  EXPECT_EQ(s.h->toasts(), std::vector<std::string> {});
  EXPECT_EQ(s.files(), std::vector<std::string> {});
}

// Two clicks: two requests, two reports, no file left; the handler unchanged.
TEST(SpeakMessageButton, TwoClicksStartTwoIndependentSpeeches) {
  Speaker s(kNoSound);
  std::atomic<int> answered { 0 };
  s.server.answer("POST", "/v1/audio/speech", [&](const ServedRequest&) { return audio("clip " + std::to_string(++answered)); });
  auto speak = s.handler("twice");
  s.click(speak);
  s.click(speak);
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(s.requests().size(), 2u);
  EXPECT_EQ(s.files(), std::vector<std::string> {});
  EXPECT_EQ(s.h->toasts().size(), 2u);
  ASSERT_TRUE(speak.markdown());
  EXPECT_EQ(speak.markdown()->view(), "twice");
}

// The speech holds its own copies: letting the handler go while the audio
// is still arriving does not stop it. While it arrives, the audio stands in
// one new file named by a UUID that only the user can read; afterwards the
// file is gone.
TEST(SpeakMessageButton, ReleasingTheHandlerMidSpeechDoesNotStopIt) {
  Speaker s;
  const std::string wav = tone_clip(ClipFormat::Wav, std::chrono::milliseconds(30));
  std::atomic<bool> go { false };
  s.server.answer("POST", "/v1/audio/speech", [&](const ServedRequest&) {
    return Reply::streamed(
        [&](testing_support::ReplyStream& out) {
          out.write(wav.substr(0, 100));
          while (!go.load()) {
            if (!out.pause(std::chrono::milliseconds(2))) return;
          }
          out.write(wav.substr(100));
        },
        "audio/wav");
  });
  {
    auto speak = s.handler("keep going");
    s.click(speak);
    ASSERT_TRUE(run_until(s.h->cx(), [&] {
      auto files = s.files();
      return files.size() == 1 && read_text(s.tmp / files[0]) == wav.substr(0, 100);
    }));
    auto files = s.files();
    EXPECT_TRUE(is_uuid_name(files[0])) << files[0];
    EXPECT_EQ(std::filesystem::status(s.tmp / files[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    speak.release();
    EXPECT_FALSE(speak.markdown());
  }
  go = true;
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(s.files(), std::vector<std::string> {});
  EXPECT_EQ(s.h->toasts(), std::vector<std::string> {});
}

TEST(SpeakMessageButton, CalledByValueItSpeaksThenLetsGoOfItsValues) {
  Speaker s(kNoSound);
  s.server.answer("POST", "/v1/audio/speech", audio("once"));
  auto speak = s.handler("once");
  s.click_by_value(speak);
  EXPECT_TRUE(speak.provider().empty());
  EXPECT_FALSE(speak.markdown());
  EXPECT_TRUE(speak.toaster().empty());
  ASSERT_TRUE(s.wait());
  EXPECT_EQ(s.requests().size(), 1u);
  EXPECT_EQ(s.h->toasts().size(), 1u);
}

// The application gone before the speech ends: the error is logged and
// dropped, no toast.
TEST(SpeakMessageButton, AnErrorAfterTheApplicationWentShowsNoToast) {
  Speaker s;
  xlog::ScopedCapture log;
  auto waiting = s.h->cx().update([&](App& app) {
    loom::app::WeakApp gone(std::weak_ptr<loom::app::AppCell> {}, app.background_executor(), app.foreground_executor());
    auto failed = []() -> scheduler::Task<xstd::Result<void>> { co_return xstd::error("speech failed late"); };
    return app.foreground_executor().spawn(report_speech(failed(), gone, s.h->toaster.downgrade()));
  });
  ASSERT_TRUE(run_until(s.h->cx(), [&] { return waiting.is_finished(); }));
  EXPECT_TRUE(waiting.take_output().ok());
  EXPECT_EQ(s.h->toasts(), std::vector<std::string> {});
  EXPECT_TRUE(log.contains(kSpeakMessageTarget, "error_message=\"speech failed late\""));
}

}  // namespace
