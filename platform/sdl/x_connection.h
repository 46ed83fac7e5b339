// SPDX-License-Identifier: MIT
#pragma once
// The window's connection to an X display: its errors, its loss, and waiting on it.
//
// Errors the window can meet through no fault of its own are passed over: the window
// system library wakes its own event wait by sending an event to our window over a
// second connection, and when the window is destroyed just after, the wake-up can be
// answered with BadWindow, which harms nothing. Every other error goes on to the
// handler that was installed before (the library's default prints it and exits).
//
// A display that goes away (the X server ended, the connection cut) would end the
// program at once with exit code 1. Instead the loss is told in one line on standard
// error, the connection is left alone from then on, and the program is asked to close,
// so that a game in progress is recorded first; it then ends with exit code 1.
//
// The program waits on the connection itself, rather than in the library's event wait,
// which after a loss would spin for ever; so would the library's calls that wait for
// the display's answer (destroying the window, full screen): they are made through
// Guarded, which leaves them at once when the display goes away meanwhile.
//
// Built with QUADRON_X11 (where libX11 is found); elsewhere nothing here is X's: no
// connection is watched, and the calls are made as they stand.

#include <SDL.h>

namespace x_connection {

#ifdef QUADRON_X11
// Installs the error handler. Call it before the video subsystem starts: the subsystem
// saves the handler it finds and hands errors on to it.
void InstallErrorHandler();
// Watches the connection of this window for its loss; false where it is no X window.
bool Watch(SDL_Window* window);
// The display went away.
bool Lost();
// Makes the library calls of `call`, unless the display is lost; when it goes away
// while they run, they are left where they stand (no C++ object may live in between).
void Guarded(void (*call)());
// Waits up to `milliseconds` (-1: for as long as it takes) until the connection has
// something to read, or a signal comes. False, having waited for nothing, where no
// connection is watched.
bool Wait(int milliseconds);
#else
inline void InstallErrorHandler() {}
inline bool Watch(SDL_Window* /*window*/) { return false; }
inline bool Lost() { return false; }
inline void Guarded(void (*call)()) { call(); }
inline bool Wait(int /*milliseconds*/) { return false; }
#endif

}  // namespace x_connection
