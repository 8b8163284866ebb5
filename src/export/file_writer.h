#pragma once
// Writing a file so that a failure never costs what was there before, where
// that can be had, and as a plain create-or-truncate where it cannot.
//
// A file the user may not write (mode 0444 for anyone but root, an immutable
// file, a read-only file system) is refused as a plain write would refuse it,
// and stays untouched.
//
// A regular file is replaced through a new file beside it: the bytes go there,
// are flushed to disk, and only then take the old file's place, so any failure
// (a full disk, a size limit) leaves the old file untouched and nothing
// behind. Where the file system can, the new file has no name until it is
// complete, so that not even a kill or a power cut leaves it behind; where it
// cannot, it has a hidden name beside the target (".name.XXXXXX"), which the
// signal clean-up removes (export/temporary_files.h).
//
// A file that did not exist is made as a plain create makes one (mode 0666
// under the umask and the folder's default access control list); the
// replacement of one that did starts private (0600) and takes the old file's
// owner, group and permissions before a byte is written. A replacement is
// done only where the result is the same as writing into the file itself.
// The file is written in place, truncated, when:
//   - it has more than one name (hard links), which a replacement would part;
//   - it carries an access control list (POSIX or NFSv4) or extended
//     attributes of the user's (user.*) or of trusted programs, which a
//     replacement would drop (security labels do not count);
//   - its owner, group or permissions cannot be given to a new file, or the
//     folder would give a new file an access control list it lacks;
//   - no new file can be made beside it (a folder the user cannot write);
//   - the folder's sticky bit would refuse the replacement (another user's
//     file in /tmp); or the replacement is refused when it is tried;
//   - it is an open file reached through /proc (/dev/stdout, /dev/fd/N);
//     one that was opened for appending (">> log") is appended to, never
//     truncated.
// A full disk when making the new file is not a reason to write in place:
// that would risk the old content, so it is reported instead. A failure of
// the writing itself never falls back to writing in place.
//
// A symbolic link keeps pointing where it did: the file it points to gets the
// content. A link in /proc is opened as the system opens it, never followed
// by its text, so /dev/stdout, /dev/fd/N and a shell's >(...) reach the pipe,
// terminal or file they stand for. A target that is not a regular file (a
// device, a named pipe) is written in place and never replaced. Without a
// wait hook it is opened as a shell opens it: a named pipe waits for its
// reader. With one, nothing blocks: a named pipe without a reader is tried
// again, and a full one is waited for, calling the hook in between, until the
// hook gives up or nothing has happened for the stall limit. A socket cannot
// be written, and is said to be one.
//
// On Windows the same promises hold in Windows' terms: a read-only file is
// refused; the replacement keeps the old file's access control list,
// attributes and streams (ReplaceFileW); the new file is marked for deletion
// until it is complete; a file is written in place where it has more than one
// name or the replacement is refused; a console or a named pipe is written in
// place.
//
// The decisions are made here (file_writer.cpp) once for both systems; what
// each system does for them is in file_writer_unix.cpp and
// file_writer_win.cpp (file_writer_system.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "export/file_writer_system.h"
#include "export/temporary_files.h"
#include "export/write_result.h"

// Writes every byte to `fd`, however many calls that takes; 0 or the errno
// of the failure.
int WriteAll(int fd, std::string_view bytes);

class SafeFileWriter {
public:
    explicit SafeFileWriter(WaitPolicy policy = {}) : policy_(policy) {}
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    // Without a successful Commit a replaced file stays as it was.
    ~SafeFileWriter();

    // A native (UTF-8) path; `ownerOnly`: a file made new is readable by its
    // owner only (mode 0600), whatever the umask, for what must stay private.
    WriteResult Open(const std::string& path, bool ownerOnly = false);
    WriteResult Write(std::string_view bytes);
    WriteResult Commit();

    // After Open: whether the bytes go into the file itself, and whether
    // what they go into is a terminal.
    bool WritesInPlace() const { return inPlace_; }
    bool IsTerminal() const;

private:
    // The new file that Commit puts in the target's place; in place where
    // that cannot be.
    WriteResult OpenReplacement();
    WriteResult OpenInPlace(bool append);
    WriteResult OpenDevice();
    WriteResult Fail(int error, WriteStep step);
    WriteResult CopyTemporaryInPlace();
    int WriteWaiting(std::string_view bytes);
    void Record();
    void Abandon();
    int GiveUpTemporary();

    WaitPolicy policy_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool truncated_ = false;  // a file written in place has lost its old content
    file_system::Target target_;
    file_system::Temporary temporary_;
    TemporaryFileRecord record_;
    bool recorded_ = false;
    std::string leftover_;  // a temporary that Abandon could not remove
    int leftoverError_ = 0;
};
