#pragma once
// The main window's event loop and what its events are dispatched by: the
// quit request and the dispatch lock.
//
// Loading the window reads the form and shows the window with the dispatch
// lock raised, so that nothing that arrives meanwhile reaches a handler.
// Closing the window posts the quit request with status 0; from then on the
// pump dispatches nothing, and the loop ends when control gets back to it.
// RunProgram (shell/app.h) takes these steps in order; a test or benchmark
// that holds its own QApplication takes them itself.

#include <vector>

#include "shell/form.h"

void LoadMainWindow(const std::vector<HandlerBinding>& handlers);
// Returns the status the quit request gave.
int RunEventLoop();
void ShutDown();

void RequestQuit(int status);
bool QuitRequested();

// Runs a bound handler, unless the dispatch lock is raised or the program is
// quitting.
void RunHandler(Handler handler);
