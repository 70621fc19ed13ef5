#pragma once
// The math typesetting's set-up, run once by the init routine: builds the
// TypstManager (the markup's library, the font book and the built-in faces,
// each parsed once) and stores it as the application global.
//
//   xmath::init(app);

namespace loom::app {
class App;
}

namespace xmath {

void init(loom::app::App& app);

}  // namespace xmath
