#pragma once
// What a write came to, and how a slow target is waited for: what the file
// writer (export/file_writer.h) reports and is told.

#include <string>

enum class WriteStep { None, Open, Write, Finish };

// What the path turned out to be.
enum class TargetKind { File, NamedPipe, Socket, Device };

// What went wrong, where, and what it cost.
struct WriteResult {
    int error = 0;  // an errno value, 0 when nothing went wrong
    WriteStep step = WriteStep::None;
    bool folderMissing = false;  // ENOENT because the folder itself is not there
    bool oldFileIntact = true;   // false once a file written in place was truncated
    TargetKind target = TargetKind::File;
    // A half-written new file that could not be removed (a full file system
    // that refuses even that), and why: the user must be told its name.
    std::string leftover;
    int leftoverError = 0;
    bool ok() const { return error == 0; }
};

// How a pipe or a device is waited for.
struct WaitPolicy {
    // Called between chunks and while the target takes nothing; returns false
    // to give up (the write then fails with ECANCELED). Null: just wait.
    bool (*wait)() = nullptr;
    // Give up with ETIMEDOUT when nothing has gone through for this long;
    // 0 waits as long as it takes.
    int stallMilliseconds = 0;
};
