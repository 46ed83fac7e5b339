#pragma once
// X errors the window can meet through no fault of its own.
//
// The window system library wakes its own event wait by sending an event to our
// window over a second connection to the display. The server keeps order within a
// connection, not across them, so when the window is destroyed just after (on a
// close request or at the end), the wake-up can be answered with BadWindow; the
// default error handler would end the program with exit code 1 for it. An event sent
// to a window that has gone harms nothing, so that one error is passed over; every
// other error goes on to the handler that was installed before.

// Installs the handler. Call it before the video subsystem starts: the subsystem saves
// the handler it finds and hands errors on to it.
void PassOverEventsToVanishedWindows();
