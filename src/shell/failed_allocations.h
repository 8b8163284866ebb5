#pragma once
// The allocations that failed. Every allocation by new (failed_allocations.cpp)
// and by the C allocation functions (memory_system.cpp) tells of its outcome
// here: a failure its size, a success that the failure is past.

#include <cstddef>

void NoteFailedRequest(std::size_t size);
void NoteGranted();

// The size of the last allocation that failed, 0 when none has.
std::size_t LastFailedRequest();
// Whether the last allocation failed, with none granted since: only then can
// a crash be the toolkit going on with the null block it got. A program that
// coped with a failure (a nothrow new, a malloc whose caller checks) goes on
// allocating, and a crash after that is a crash.
bool FailureOutstanding();
