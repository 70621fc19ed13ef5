#pragma once
// The process's Xlib error handler for the platform's X connections (SDL's
// and the clipboard's). Xlib's own handler prints an error and ends the
// process with status 1; this one drops the errors that lose nothing:
// every error of a connection that expects them (the clipboard's, whose
// requestors may leave at any time), and an event sent to a window already
// gone on any connection (SDL wakes its waiting loop from other threads by
// sending an event to a window, which races that window's destruction; an
// answer to a client that left reaches no one). Every other error goes to
// the handler that was there before it.
//
//   x11_errors::install();                      // before SDL starts its video
//   x11_errors::expect_errors_on(display, true);  // a connection of our own

struct _XDisplay;

namespace loom_linux::platform::x11_errors {

// Once per process; later calls do nothing. SDL keeps the handler it finds
// when its video starts and puts it back when its video ends: installed
// first, this one outlasts SDL's.
void install();

// Whether every error of the connection is dropped (from its open to just
// before its close).
void expect_errors_on(_XDisplay* display, bool expected);

}  // namespace loom_linux::platform::x11_errors
