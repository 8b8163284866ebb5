#pragma once
// The one heap behind every Text and Bytes value.
//
// AllocateBlock never returns null: when memory is exhausted it calls the
// out-of-memory handler with the number of bytes asked for, and that handler
// does not return. Each program sets its own (the window shows the fatal
// error box; the tool reports in the user's language); without one, as in a
// test of the library alone, the process aborts.

#include <cstddef>

using OutOfMemoryHandler = void (*)(std::size_t requested);

void* AllocateBlock(std::size_t size);
void* ResizeBlock(void* block, std::size_t size);
void ReleaseBlock(void* block);  // null is ignored

void SetOutOfMemoryHandler(OutOfMemoryHandler handler);
[[noreturn]] void ReportOutOfMemory(std::size_t requested);
