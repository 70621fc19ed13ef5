#include "loom-linux/platform/textless_keys.h"

namespace loom_linux::platform {

namespace {
// Keys of a queue that nobody reads stop being noted here.
constexpr std::size_t kMostKeys = 256;
}  // namespace

TextlessKeys::TextlessKeys() { SDL_AddEventWatch(&TextlessKeys::watch, this); }

TextlessKeys::~TextlessKeys() { SDL_DelEventWatch(&TextlessKeys::watch, this); }

int TextlessKeys::watch(void* self, SDL_Event* event) {
  // Called as SDL queues each event, on the thread that queues it.
  if (event->type != SDL_KEYDOWN || SDL_IsTextInputActive()) return 0;
  auto& keys = *static_cast<TextlessKeys*>(self);
  std::lock_guard guard(keys.m_lock);
  if (keys.m_keys.size() == kMostKeys) keys.m_keys.pop_front();
  keys.m_keys.push_back({event->key.windowID, event->key.timestamp, event->key.keysym.scancode});
  return 0;
}

bool TextlessKeys::take(const SDL_KeyboardEvent& event) {
  std::lock_guard guard(m_lock);
  // Keys come out in the order they went in; one SDL dropped is older.
  while (!m_keys.empty() && static_cast<std::int32_t>(m_keys.front().timestamp - event.timestamp) < 0) m_keys.pop_front();
  if (m_keys.empty()) return false;
  const Key& front = m_keys.front();
  if (front.window != event.windowID || front.timestamp != event.timestamp || front.scancode != event.keysym.scancode)
    return false;
  m_keys.pop_front();
  return true;
}

}  // namespace loom_linux::platform
