#pragma once
// What a fatal stop needs to know, kept where a crash can read it: what the
// program must undo first, and whether the last allocation failed.

#include <cstddef>

// What the program must undo before it ends on a fatal stop (the error box of
// StopWithRuntimeError, an exception nothing can take, a crash): the program
// sets it once, and every such ending calls it first. It is called from
// signal handlers too, so it must be async-signal-safe.
using FatalCleanup = void (*)();

void SetFatalCleanup(FatalCleanup cleanup);  // null: nothing to undo
void RunFatalCleanup();

// The allocations that failed. Every allocation by new (replaced in
// fatal_stop.cpp, beside what it records, so that the replacement is always
// linked in), and on Linux by the C allocation functions
// (allocation_watch_unix.cpp), tells of its outcome here: a failure its size, a success that the failure
// is past.
void NoteFailedRequest(std::size_t size);
void NoteGranted();

// The size of the last allocation that failed, 0 when none has.
std::size_t LastFailedRequest();
// Whether the last allocation failed, with none granted since: only then can
// a crash be the toolkit going on with the null block it got. A program that
// coped with a failure (a nothrow new, a malloc whose caller checks) goes on
// allocating, and a crash after that is a crash.
bool FailureOutstanding();
