#pragma once
// What the file writer (file_writer.cpp) asks of the system, one twin for
// each: file_writer_unix.cpp and file_writer_win.cpp. These only do what
// they are told and say what they found; whether to refuse, replace or write
// in place, and what a failure costs, is decided in file_writer.cpp.
//
// Every function that can fail returns 0 or an errno value (Windows' error
// codes are given the errno value that means the same to the user). Paths
// are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

#include "export/write_result.h"

namespace file_system {

// What a path names, found without opening it for writing.
struct Target {
    std::string path;  // where the content goes: links followed, made whole
    bool exists = false;
    bool folder = false;
    TargetKind kind = TargetKind::File;  // anything but File is written in place
    // An open file of a process, reached through /proc (/dev/stdout,
    // /dev/fd/N): it has no folder to put a new file in. `appends` when it
    // was opened for appending (">> log").
    bool descriptor = false;
    bool appends = false;
    // Why the user may not write the file (a read-only file: EACCES), 0
    // when they may.
    int writeRefused = 0;
    // Whether a new file can take its place and the result is the same as
    // writing into it: one name only, nothing of its own that a new file
    // would lack, and no folder rule against the replacement.
    bool replaceable = true;
    // A file made new is readable and writable by its owner only (it holds
    // passwords), on Linux; an existing file keeps its own mode.
    bool ownerOnly = false;
};
int Examine(const std::string& path, Target& target);

// Whether the folder a path names is not there.
bool FolderIsMissing(const std::string& path);

// A new file beside the target, open for writing.
struct Temporary {
    std::string name;  // its hidden name; empty while it has none
    // Goes with the process however the process ends: it has no name yet,
    // or it is marked for deletion.
    bool vanishes = false;
};
// Makes the new file for `target`, private if the target exists, as the
// system makes any file if not. Called while clean-up is held, so that a
// name it takes is recorded before a signal can miss it.
int MakeTemporary(const Target& target, Temporary& temporary, int& fd);
// Gives the new file what the target has that the system would not give a
// new file by itself (owner, group, permissions); false where that cannot be
// had, or the folder gave it something the target lacks.
bool LooksLikeTarget(int fd, const Target& target);
// Makes a complete temporary ready to take the target's place: it stops
// vanishing with the process, and has the target's attributes. One without
// a name may take the target's own name at once where no file has it
// (`placed`); else it gets a hidden name. Called while clean-up is held.
int MakeWhole(int fd, const Target& target, Temporary& temporary, bool& placed);
// Puts the complete temporary in the target's place. `refused` where the
// system refuses to replace the target but writing into it may still work.
int MoveIntoPlace(const std::string& temporary, const Target& target, bool& refused);
// Empties a temporary and removes it; `fd` is -1 where it is no longer
// open. One try: a file system may refuse for a moment.
int GiveUp(int fd, const std::string& temporary);

// Opens the target itself for writing: truncated, or at its end when
// `append`; made where it does not exist.
int OpenInPlace(const Target& target, bool append, int& fd);
// Opens a device or a named pipe. With `waiting`, nothing blocks: EAGAIN
// means that it cannot be opened yet (a named pipe without a reader, or
// every instance taken); without, it waits as a shell's redirection waits.
int OpenDevice(const Target& target, bool waiting, int& fd);
// Waits at most `milliseconds` (-1: as long as it takes) for a device to be
// ready to open or to take more.
void WaitForDevice(const Target& target, int fd, int milliseconds);

// Writes some of `bytes`: `written` of them. EAGAIN where a target opened
// without blocking takes nothing now.
int WriteSome(int fd, std::string_view bytes, std::size_t& written);
// Flushes what was written to the disk.
int Flush(int fd);
int Close(int fd);
int OpenToRead(const std::string& path, int& fd);
int ReadSome(int fd, char* buffer, std::size_t size, std::size_t& got);
// Makes a name just put in a folder durable; the file is in place either way.
void SyncFolder(const Target& target);
bool IsTerminal(int fd);

}  // namespace file_system
