#pragma once
// headless::init: the component library's start-up step, run once before
// the first window opens. Adds the 57 default key bindings in their fixed
// order (the keymap examines later bindings of a keystroke first, so
// "ctrl-backspace" in a text input meets DeleteStartWord before Backspace),
// installs the default SelectElements, PopoverElements and
// ResizerComponents globals and tells the application the keymap changed.

namespace loom::app {
class App;
}

namespace headless {

void init(loom::app::App& app);

}  // namespace headless
