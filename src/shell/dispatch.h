#pragma once
// Whether a click reaches its handler: the dispatch lock, and the room on the
// stack for one more handler.

#include <cstddef>

// The dispatch lock: while it is raised, a click reaches no handler. The
// pump raises it while it runs inside a handler, and the fatal stop raises
// it for good. A new window starts with it lowered.
void RaiseDispatchLock();
void LowerDispatchLock();
bool DispatchLocked();
void ResetDispatchLock();

// Handlers nest on the one stack of the UI thread: a click during a run starts
// the new run right inside the old one, and nothing else limits how deep that
// goes. A stack does not grow without end, so a handler is let in only while
// the stack has room for one more level and a wide margin beside it (for the
// message boxes, dialogs and painting that the deepest run still does); a
// click that comes when it has not is dropped, as a click under the dispatch
// lock is. What a level takes is measured as handlers nest; the stack's size
// is the thread's own.
class HandlerNesting {
public:
    HandlerNesting();  // tries to enter one level deeper
    ~HandlerNesting();
    HandlerNesting(const HandlerNesting&) = delete;
    HandlerNesting& operator=(const HandlerNesting&) = delete;

    bool Admitted() const { return admitted_; }

    // For measuring: the deepest nesting reached so far, and the most stack
    // that one level has taken.
    static int DeepestLevel();
    static std::size_t BytesPerLevel();

private:
    bool admitted_ = false;
};
