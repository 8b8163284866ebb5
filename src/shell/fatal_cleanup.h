#pragma once
// What the program must undo before it ends on a fatal stop (the error box of
// StopWithRuntimeError, an exception nothing can take, a crash): the program
// sets it once, and every such ending calls it first. It is called from
// signal handlers too, so it must be async-signal-safe.

using FatalCleanup = void (*)();

void SetFatalCleanup(FatalCleanup cleanup);  // null: nothing to undo
void RunFatalCleanup();
