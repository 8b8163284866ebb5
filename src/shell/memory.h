#pragma once
// Running out of memory anywhere ends the program the same way: the fatal
// error box, whose message gives the number of bytes asked for, then exit
// status 255. A reserve taken at start-up is given back first, so that the box
// itself can still be made.
//
// The program's own values stop it at once (text/heap.h). An allocation by
// `new` that fails, in the program or in the toolkit, records the size it
// asked for (shell/fatal_stop.h) and throws std::bad_alloc; the toolkit's event dispatch and the
// program's top level catch it and stop with that size. Should the exception
// meet code that cannot pass it on, the report goes to standard error and the
// process ends with status 255 there and then, never by a signal. Each of
// these endings, and a crash that is not for lack of memory, runs the fatal
// clean-up first (shell/fatal_stop.h).

#include <cstddef>

void InstallMemoryReserve();
void ReleaseMemoryReserve();
[[noreturn]] void StopForLackOfMemory(std::size_t requested);

// Before handing the toolkit work whose allocations it does not check (the
// list's document grows by doubling its text and its fragment tables), makes
// sure that `bytes` can be had, and stops for lack of memory here, where the
// box can still be shown, when they cannot.
void EnsureRoomFor(std::size_t bytes);
