// One provider's settings form on a window of the test platform, over the
// Keychain's map store: Amazon Bedrock, with its URL and key fields:
// the key stored after the URL step under the URL just saved, a stored key
// moved along with a changed URL and no entry left under a former URL,
// Reset deleting the entry under the URL in use; a stored key's stars in
// the text colour; edited versus never edited; the buttons disabled while
// a Save awaits its answer.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "quorvel-ui/xsettings/ai_providers_section/provider_form/provider_form.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xcomponents/ok_button.h"
#include "quorvel-ui/xsettings/ai_providers_section/provider_form/xrenderer.h"
#include "ui_window.h"
#include "xkeychain/keychain.h"
#include "xkeychain/memory_store.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"

namespace quorvel_ui::tests {
namespace {

using ai::provider::Provider;
using ai::provider::ProviderKind;
using components::async_status_icon::AsyncStatus;
using xsettings::ai_providers_section::provider_form::ProviderForm;
using xsettings::ai_providers_section::provider_form::xrenderer::ProviderFormRenderer;

constexpr const char* kDefault = "https://bedrock-runtime.us-east-1.amazonaws.com";
constexpr const char* kService = "#quorvel-ai-chat";

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct BedrockForm {
  std::shared_ptr<xkeychain::MemoryCredentialStore> store = std::make_shared<xkeychain::MemoryCredentialStore>();
  UiWindow w {0, 900, 400};
  loom::app::Entity<Provider> provider;

  explicit BedrockForm(std::optional<std::string> stored_key = std::nullopt) {
    w.with_app([&](App& app) {
      app.set_global(xkeychain::Keychain::platform(store, xstd::SharedString("quorvel-ai-chat")));
      xruntime::init(app);
      Provider::Record<ProviderKind::AmazonBedrock> record;
      record.id = xstd::SharedString("amazon-bedrock");
      record.name = xstd::SharedString("Amazon Bedrock");
      record.instructions = xstd::SharedString("Enter your Amazon Bedrock API key.");
      record.api_url = xstd::SharedString(kDefault);
      record.default_api_url = record.api_url;
      if (stored_key) record.api_key = xstd::SharedString(*stored_key);
      provider = app.new_entity<Provider>([&](auto&) { return Provider::make<ProviderKind::AmazonBedrock>(std::move(record)); });
    });
    if (stored_key) {
      EXPECT_TRUE(store->write_credentials(std::string(kDefault) + kService, "Bearer", bytes(*stored_key)).ok());
    }
    w.set_build([this](Window&, App&) { return ProviderForm(loom::element::ElementId::integer(0), provider, true).into_element(); });
    w.frame();
  }
  ~BedrockForm() {
    w.with_app([](App& app) { xruntime::drain(app); });
  }
  // Runs the runtime's work back to the main thread until `done` holds.
  void settle(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      w.cx.run_until_parked();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done());
    w.frame();
  }
  // The status the form's icon drew last, from its debug line.
  std::string drawn_status(const xlog::ScopedCapture& capture) {
    std::string last;
    for (const auto& r : capture.records()) {
      if (r.message.rfind("async_status_icon=", 0) == 0) last = r.message.substr(18);
    }
    return last;
  }
  void click(const std::string& name) {
    auto b = w.named(name);
    ASSERT_TRUE(b) << name;
    auto [x, y] = middle(*b);
    w.click(x, y);
  }
  void replace_field(const std::string& name, const std::string& text) {
    click(name);
    w.key("ctrl-a");
    w.key("backspace");
    if (!text.empty()) w.type(text);
  }
  std::optional<std::string> stored(const std::string& url) {
    auto entry = store->read_credentials(url + kService);
    if (!entry.ok() || !entry.value()) return std::nullopt;
    EXPECT_EQ(entry.value()->user_name, "Bearer");
    return std::string(entry.value()->secret.begin(), entry.value()->secret.end());
  }
  xstd::SharedString url() { return w.with_app([&](App& app) { return provider.read(app).api_url(); }); }
  std::optional<xstd::SharedString> key() { return w.with_app([&](App& app) { return provider.read(app).api_key(); }); }
};

TEST(ProviderForm, BedrocksKeyIsStoredAfterItsUrlUnderTheUrlJustSaved) {
  BedrockForm f;
  f.replace_field("api_url_field_amazon-bedrock", "https://bedrock.example.test");
  f.click("api_key_field_amazon-bedrock");
  f.w.type("brk-123");
  f.click("save_amazon-bedrock");
  f.settle([&] { return f.stored("https://bedrock.example.test").has_value(); });
  EXPECT_EQ(f.stored("https://bedrock.example.test"), "brk-123");
  EXPECT_FALSE(f.stored(kDefault)) << "nothing under the former URL";
  EXPECT_EQ(f.url(), "https://bedrock.example.test");
  EXPECT_EQ(f.key(), xstd::SharedString("brk-123"));
  EXPECT_EQ(f.store->targets().size(), 1u);
}

// A new key with a new URL: the new key under the new URL, and the former
// entry gone too, not left behind with the old key under an address no
// longer used.
TEST(ProviderForm, ANewKeyWithANewUrlLeavesNoEntryUnderTheFormerUrl) {
  BedrockForm f("old-key");
  f.replace_field("api_url_field_amazon-bedrock", "https://bedrock.example.test");
  f.replace_field("api_key_field_amazon-bedrock", "new-key");
  f.click("save_amazon-bedrock");
  f.settle([&] { return f.stored("https://bedrock.example.test").has_value() && !f.stored(kDefault); });
  EXPECT_EQ(f.stored("https://bedrock.example.test"), "new-key");
  EXPECT_EQ(f.store->targets().size(), 1u);
  // The key field stays edited: a second Save with another URL moves the
  // entry again rather than copying it.
  f.replace_field("api_url_field_amazon-bedrock", "https://bedrock-2.example.test");
  f.click("save_amazon-bedrock");
  f.settle([&] { return f.stored("https://bedrock-2.example.test").has_value() && !f.stored("https://bedrock.example.test"); });
  EXPECT_EQ(f.stored("https://bedrock-2.example.test"), "new-key");
  EXPECT_EQ(f.store->targets().size(), 1u);
  EXPECT_EQ(f.key(), xstd::SharedString("new-key"));
}

TEST(ProviderForm, AChangedUrlTakesTheStoredKeyAlongAndResetDeletesTheEntryInUse) {
  BedrockForm f("kept-key");
  f.replace_field("api_url_field_amazon-bedrock", "https://elsewhere.example.test");
  f.click("save_amazon-bedrock");
  f.settle([&] { return f.stored("https://elsewhere.example.test").has_value(); });
  EXPECT_EQ(f.stored("https://elsewhere.example.test"), "kept-key");
  EXPECT_FALSE(f.stored(kDefault)) << "the former entry went";
  EXPECT_EQ(f.key(), xstd::SharedString("kept-key"));

  // Reset: the default URL back, the key gone from the provider, the field
  // and the entry of the URL in use.
  f.click("reset_amazon-bedrock");
  f.settle([&] { return f.store->targets().empty(); });
  EXPECT_EQ(f.url(), kDefault);
  EXPECT_FALSE(f.key());
  // A Save right after changes nothing: no field is edited any more.
  f.click("save_amazon-bedrock");
  f.settle([] { return true; });
  EXPECT_TRUE(f.store->targets().empty());
  EXPECT_EQ(f.url(), kDefault);
}

TEST(ProviderForm, AnInvalidUrlKeepsTheProviderAndShowsTheErrorForThreeSeconds) {
  BedrockForm f("kept-key");
  f.replace_field("api_url_field_amazon-bedrock", "not a url");
  xlog::ScopedCapture capture;
  f.click("save_amazon-bedrock");
  EXPECT_EQ(f.drawn_status(capture), "Awaiting");
  f.settle([&] { return f.drawn_status(capture) != "Awaiting"; });
  EXPECT_EQ(f.drawn_status(capture), "Errored");
  EXPECT_TRUE(capture.contains(xsettings::ai_providers_section::provider_form::xcomponents::ok_button::kTarget,
                               "request_models=Err(API base should be a valid URL"));
  EXPECT_EQ(f.url(), kDefault) << "the provider keeps its URL";
  EXPECT_EQ(f.stored(kDefault), "kept-key");
  f.w.advance(std::chrono::milliseconds(2900));
  f.w.redraw();
  EXPECT_EQ(f.drawn_status(capture), "Errored") << "held three seconds";
  f.w.advance(std::chrono::milliseconds(200));
  f.w.cx.run_until_parked();
  f.w.redraw();
  EXPECT_EQ(f.drawn_status(capture), "Initial");
}

// A stored key shows as stars in the field's text colour, the colour of
// the address beside it, in both kits, light and dark: not in the faint
// colour of the field's empty state.
TEST(ProviderForm, AStoredKeysStarsAreDrawnInTheTextColour) {
  BedrockForm f("kept-key");
  auto glyph_colors = [&](const std::string& field) {
    std::vector<color::Hsla> out;
    auto box = f.w.named(field);
    EXPECT_TRUE(box) << field;
    if (!box) return out;
    for (const auto& sprite : f.w.scene().monochrome_sprites()) {
      const loom::geometry::Point<loom::geometry::Pixels> at {loom::geometry::px(sprite.bounds.origin.x.value),
                                                              loom::geometry::px(sprite.bounds.origin.y.value)};
      if (box->contains_point(at)) out.push_back(sprite.color);
    }
    return out;
  };
  for (const std::uint8_t kit : {0, 1}) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(std::to_string(kit) + (dark ? " dark" : " light"));
      f.w.change_theme([&](theme::Theme& t) {
        t.variant = kit;
        t.change_mode(dark);
      });
      const auto stars = glyph_colors("api_key_field_amazon-bedrock");
      ASSERT_EQ(stars.size(), 8u) << "one star a byte";
      const auto url = glyph_colors("api_url_field_amazon-bedrock");
      ASSERT_FALSE(url.empty());
      for (const auto& c : stars) EXPECT_EQ(c, url.front());
    }
  }
}

// A form with nothing edited saves nothing; an emptied key is stored as an
// empty secret; while that Save awaits the store, both buttons are
// disabled and a second press starts nothing.
TEST(ProviderForm, AnEmptiedKeyIsStoredEmptyAndANeverEditedFieldNothing) {
  BedrockForm f("old");
  xlog::ScopedCapture capture;
  f.click("save_amazon-bedrock");
  f.settle([] { return true; });
  EXPECT_EQ(f.drawn_status(capture), "Initial") << "nothing edited: nothing done";
  EXPECT_EQ(f.stored(kDefault), "old");
  f.replace_field("api_key_field_amazon-bedrock", "");
  f.click("save_amazon-bedrock");
  ASSERT_EQ(f.drawn_status(capture), "Awaiting");
  f.click("save_amazon-bedrock");
  f.settle([&] { return f.stored(kDefault) == std::optional<std::string>(""); });
  EXPECT_EQ(f.key(), xstd::SharedString(""));
  std::size_t saves = 0;
  for (const auto& r : capture.records()) saves += r.message == "validate_api_key";
  EXPECT_EQ(saves, 1u) << "the disabled Save took no second press";
}

}  // namespace
}  // namespace quorvel_ui::tests
