#include "app/xinit/key_bindings.h"

#include <memory>

#include "windows/ai_chat_window/actions.h"
#include "xapp/actions.h"
#include "xstd/panic.h"

namespace quorvel_ai_chat::app::xinit {

namespace {

void add_binding(loom::app::App& app, std::string_view keystrokes, std::unique_ptr<loom::action::Action> action,
          std::optional<std::string_view> context) {
  auto binding = loom::keymap::KeyBinding::create(keystrokes, std::move(action), context);
  if (binding.is_error()) xstd::panic(binding.error().display_chain());
  std::vector<loom::keymap::KeyBinding> bindings;
  bindings.push_back(std::move(binding).value());
  app.bind_keys(std::move(bindings));
}

}  // namespace

void bind_new_conversation_key(loom::app::App& app) {
  add_binding(app, "ctrl-n", std::make_unique<windows::ai_chat_window::NewConversation>(), std::nullopt);
}

void bind_menu_keys(loom::app::App& app) {
  add_binding(app, "ctrl-q", std::make_unique<xapp::Quit>(), std::nullopt);
  add_binding(app, "ctrl-w", std::make_unique<xapp::CloseWindow>(), std::nullopt);
}

void bind_send_keys(loom::app::App& app) {
  add_binding(app, "enter", std::make_unique<windows::ai_chat_window::new_conversation_input::Send>(), "NewConversationInput");
  add_binding(app, "enter", std::make_unique<windows::ai_chat_window::conversation_input::Send>(), "ConversationInput");
}

std::vector<loom::menu::Menu> app_menus() {
  using loom::menu::Menu;
  using loom::menu::MenuItem;
  std::vector<Menu> menus;
  std::vector<MenuItem> app_items;
  app_items.push_back(MenuItem::action("About Quorvel AI Chat\xE2\x80\xA6", std::make_unique<xapp::About>()));
  app_items.push_back(MenuItem::separator());
  app_items.push_back(MenuItem::system_menu("Services"));
  app_items.push_back(MenuItem::separator());
  app_items.push_back(MenuItem::action("Quit", std::make_unique<xapp::Quit>()));
  menus.push_back(Menu("Quorvel AI Chat").with_items(std::move(app_items)));
  std::vector<MenuItem> file_items;
  file_items.push_back(MenuItem::action("Close Window", std::make_unique<xapp::CloseWindow>()));
  menus.push_back(Menu("File").with_items(std::move(file_items)));
  menus.push_back(Menu("Window"));
  return menus;
}

}  // namespace quorvel_ai_chat::app::xinit

// The chat window's actions join the registry here, in the object that
// binds them: every start links it, while a file holding nothing but the
// registrations would be left out of the program by the linker (no symbol
// of it is referenced), and the actions would be missing from the registry.
namespace quorvel_ai_chat::windows::ai_chat_window {
LOOM_REGISTER_ACTION(NewConversation);
}
namespace quorvel_ai_chat::windows::ai_chat_window::new_conversation_input {
LOOM_REGISTER_ACTION(Send);
}
namespace quorvel_ai_chat::windows::ai_chat_window::conversation_input {
LOOM_REGISTER_ACTION(Send);
}
