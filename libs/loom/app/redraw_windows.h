#pragma once
// A change that every window shows (the kit, the colour scheme, the code
// theme): at the end of the current update every open window is asked to
// draw again; a window being drawn right then is not marked again.
//
//   app.update_global<theme::Theme>([&](theme::Theme& t, App&) { t.variant = 1; });
//   defer_redraw_all_windows(app);

namespace loom::app {

class App;

void defer_redraw_all_windows(App& app);

}  // namespace loom::app
