#include "shell/dispatch.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shell/thread_stack.h"

namespace {

struct Nesting {
    ThreadStack stack = CurrentThreadStack();  // the UI thread's, which runs the handlers
    std::vector<std::uintptr_t> entries;       // the stack pointer at each level's entry
    std::size_t perLevel = 0;
    int deepest = 0;
};

Nesting& State() {
    static Nesting nesting;
    return nesting;
}

std::uintptr_t StackPointer() {
    volatile char here = 0;
    return reinterpret_cast<std::uintptr_t>(&here);
}

}  // namespace

HandlerNesting::HandlerNesting() {
    Nesting& nesting = State();
    const std::uintptr_t sp = StackPointer();
    if (!nesting.entries.empty() && nesting.entries.back() > sp) {
        nesting.perLevel = std::max<std::size_t>(nesting.perLevel, nesting.entries.back() - sp);
    }
    if (nesting.stack.size) {
        // A quarter of the stack stays free beside the level about to start:
        // in proportion, so that a small stack that runs the window at all
        // still takes the first click and some nested ones.
        const std::size_t margin = nesting.stack.size / 4;
        const std::size_t left = sp > nesting.stack.lowest ? sp - nesting.stack.lowest : 0;
        if (left < margin + nesting.perLevel) return;
    }
    admitted_ = true;
    nesting.entries.push_back(sp);
    nesting.deepest = std::max(nesting.deepest, static_cast<int>(nesting.entries.size()));
}

HandlerNesting::~HandlerNesting() {
    if (admitted_) State().entries.pop_back();
}

int HandlerNesting::DeepestLevel() { return State().deepest; }
std::size_t HandlerNesting::BytesPerLevel() { return State().perLevel; }

namespace {

int g_dispatchLock = 0;  // how many times raised and not yet lowered

}  // namespace

void RaiseDispatchLock() { ++g_dispatchLock; }
void LowerDispatchLock() {
    if (g_dispatchLock > 0) --g_dispatchLock;
}
bool DispatchLocked() { return g_dispatchLock > 0; }
void ResetDispatchLock() { g_dispatchLock = 0; }
