#pragma once
// Keeps the window responsive from inside a long handler.
//
// Every event posted in this thread is dispatched before PumpEvents returns;
// the window system's queue and the timers are looked at once per step of the
// coarse clock (a few milliseconds) at most, so a call with nothing pending
// costs a few tens of nanoseconds. Once the quit
// request is pending, PumpEvents returns at once and dispatches nothing, and
// the request stays for the event loop.

void PumpEvents();

// PumpEvents for a handler's long work: false once the quit request is
// pending, so that the work can stop at once instead of running on unseen.
bool PumpEventsForWork();

// For a handler that waits on something outside the program (a pipe that
// takes nothing for now): keeps the window painted and lets the user type or
// close it, but runs no handler, as under the dispatch lock. False once the
// window has been closed: the waiting should give up.
bool PumpEventsWhileWaiting();
