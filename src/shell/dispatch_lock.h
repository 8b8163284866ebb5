#pragma once
// The dispatch lock: while it is raised, a click reaches no handler. The
// pump raises it while it runs inside a handler, and the fatal stop raises
// it for good. A new window starts with it lowered.

void RaiseDispatchLock();
void LowerDispatchLock();
bool DispatchLocked();
void ResetDispatchLock();
