#pragma once
// The named temporary files that writers have on disk, so that whatever ends
// the program early (a signal, a crash, a fatal stop) can remove them first.
//
// A writer keeps a record of its own for as long as its file has a name, so
// recording never fails and there is no limit to how many there are. The
// records are added and taken away with the clean-up held (CleanUpHeld), and read
// by RemoveTemporaryFiles, which a signal handler may call.

#include <atomic>

// One named temporary file. `path` must stay valid while it is recorded.
struct TemporaryFileRecord {
    const char* path = nullptr;
    std::atomic<TemporaryFileRecord*> next{nullptr};
};

void RecordTemporaryFile(TemporaryFileRecord& record, const char* path);
void ForgetTemporaryFile(TemporaryFileRecord& record);

// Removes every recorded file: async-signal-safe.
void RemoveTemporaryFiles();
