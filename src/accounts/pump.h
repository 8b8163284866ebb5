#pragma once
// How the generators keep a window responsive: after every character they
// call the pump that the program has set. The pump says whether to go on:
// once the program is quitting (the window was closed) the generator stops
// early, and the run ends at its next use of a control. Without a window the
// pump does nothing and always goes on.

using PumpHook = bool (*)();

void SetPumpHook(PumpHook hook);  // null sets the pump that does nothing
bool CallPump();                  // false: stop, the program is quitting
