#pragma once
// What running out of memory (shell/memory.h) asks of the system: Linux's
// answers are in memory_system_unix.cpp, Windows' in memory_system_win.cpp.

#include <cstddef>

// Writes to standard error from a crash: no allocation, no locks.
void WriteToStandardErrorNow(const char* bytes, std::size_t size);

// Calls `onCrash` when the program touches memory it must not; when
// `onCrash` returns, the crash takes its usual course.
void CatchCrashes(void (*onCrash)());

// Whether `bytes` of memory can be had now: asked of the system, never
// touched.
bool RoomFor(std::size_t bytes);
