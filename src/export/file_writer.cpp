#include "export/file_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "export/cleanup_held.h"
#include "export/temporary_files.h"

namespace fs = file_system;

namespace {

constexpr std::size_t kChunk = 1 << 20;

std::int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Out of room on the disk, or of the user's share of it (a quota, which
// Windows reports as a full disk).
bool OutOfRoom(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) return true;
#endif
    return error == ENOSPC;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t written = 0;
        if (const int error = fs::WriteSome(fd, bytes.substr(0, kChunk * 64), written)) return error;
        if (written == 0) return EIO;  // no progress and no error: never loop on it
        bytes.remove_prefix(written);
    }
    return 0;
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

bool SafeFileWriter::IsTerminal() const { return fd_ >= 0 && fs::IsTerminal(fd_); }

// A file system may refuse a removal for a moment (FUSE hears of a close
// only after close returns): a few tries, a little further apart each time,
// 1 ms up to 128 ms, a quarter of a second in all.
int SafeFileWriter::GiveUpTemporary() {
    const int open = inPlace_ ? -1 : fd_;  // while copying in place, fd_ is the file itself
    for (int tried = 0;; ++tried) {
        const int error = fs::GiveUp(open, temporary_.name);
        if (error == 0 || error == ENOENT) return 0;
        if (tried + 1 == 8) return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(1 << tried));
    }
}

void SafeFileWriter::Abandon() {
    if (recorded_) {
        // A named temporary is emptied and removed while it is still open:
        // emptied first, as a full file system may refuse even a removal
        // (FUSE hides a file that is open under a new name, which needs
        // room); removed before it is closed, as FUSE hears of a close only
        // a moment after it returns, and a removal in that moment may leave
        // the hidden name behind for good. (While the temporary is copied
        // into a file written in place, the open file is that file: left as
        // the failure left it.)
        const CleanUpHeld held;
        if (const int error = GiveUpTemporary()) {
            leftover_ = temporary_.name;
            leftoverError_ = error;
        }
        ForgetTemporaryFile(record_);
        recorded_ = false;
    }
    if (fd_ >= 0) (void)fs::Close(fd_);  // a temporary that vanishes goes with it
    fd_ = -1;
    temporary_ = {};
}

WriteResult SafeFileWriter::Fail(int error, WriteStep step) {
    Abandon();
    WriteResult result;
    result.leftover = leftover_;
    result.leftoverError = leftoverError_;
    result.error = error;
    result.step = step;
    result.folderMissing = error == ENOENT && step == WriteStep::Open && fs::FolderIsMissing(target_.path);
    result.oldFileIntact = !truncated_;
    result.target = target_.kind;
    return result;
}

WriteResult SafeFileWriter::Open(const std::string& path, bool ownerOnly) {
    Abandon();
    leftover_.clear();
    leftoverError_ = 0;
    inPlace_ = truncated_ = false;
    target_ = {};
    target_.path = path;
    target_.ownerOnly = ownerOnly;
    if (path.empty()) return Fail(ENOENT, WriteStep::Open);
    if (const int error = fs::Examine(path, target_)) return Fail(error, WriteStep::Open);

    if (target_.folder) return Fail(EISDIR, WriteStep::Open);
    if (target_.kind != TargetKind::File) return OpenDevice();
    // An open file reached through /proc has no name to put a new file
    // beside: it is written in place, as the shell's "> /dev/fd/3" would, and
    // one that was opened for appending (">> log") is appended to.
    if (target_.descriptor) return OpenInPlace(target_.appends);
    if (!target_.exists && fs::FolderIsMissing(target_.path)) return Fail(ENOENT, WriteStep::Open);
    // What the user may not write stays as it is, as it would for a plain
    // write: the system decides.
    if (target_.exists && target_.writeRefused) return Fail(target_.writeRefused, WriteStep::Open);
    if (target_.exists && !target_.replaceable) return OpenInPlace(false);
    return OpenReplacement();
}

WriteResult SafeFileWriter::OpenReplacement() {
    // Made and recorded with clean-up held, so that a signal's clean-up
    // never misses a file that is already there.
    int fd = -1;
    int error = 0;
    {
        const CleanUpHeld held;
        error = fs::MakeTemporary(target_, temporary_, fd);
        if (!error && !temporary_.name.empty()) Record();
    }
    if (error) {
        temporary_ = {};
        // Out of room on the disk: the old file must not be risked on it.
        if (target_.exists && OutOfRoom(error)) return Fail(error, WriteStep::Open);
        return OpenInPlace(false);
    }
    fd_ = fd;
    // A new file is left as the system made it. An existing one must come out
    // as it was, or it is written in place.
    if (target_.exists && !fs::LooksLikeTarget(fd_, target_)) {
        Abandon();
        return OpenInPlace(false);
    }
    return {};
}

void SafeFileWriter::Record() {
    RecordTemporaryFile(record_, temporary_.name.c_str());
    recorded_ = true;
}

WriteResult SafeFileWriter::OpenInPlace(bool append) {
    inPlace_ = true;
    if (const int error = fs::OpenInPlace(target_, append, fd_)) return Fail(error, WriteStep::Open);
    truncated_ = target_.exists && !append;
    return {};
}

WriteResult SafeFileWriter::OpenDevice() {
    inPlace_ = true;
    // A socket cannot be opened at all: said as what it is.
    if (target_.kind == TargetKind::Socket) return Fail(ENXIO, WriteStep::Open);
    // With a wait hook nothing blocks, so that the hook runs between tries
    // (the window stays responsive): a named pipe without a reader is tried
    // again until one comes, the hook gives up, or the stall limit passes.
    const std::int64_t start = NowMilliseconds();
    for (;;) {
        const int error = fs::OpenDevice(target_, policy_.wait != nullptr, fd_);
        if (error == 0) return {};
        if (error != EAGAIN || !policy_.wait) return Fail(error, WriteStep::Open);
        if (!policy_.wait()) return Fail(ECANCELED, WriteStep::Open);
        if (policy_.stallMilliseconds && NowMilliseconds() - start >= policy_.stallMilliseconds) {
            return Fail(ENXIO, WriteStep::Open);
        }
        fs::WaitForDevice(target_, -1, 20);
    }
}

int SafeFileWriter::WriteWaiting(std::string_view bytes) {
    std::int64_t lastProgress = NowMilliseconds();
    while (!bytes.empty()) {
        std::size_t written = 0;
        const int error = fs::WriteSome(fd_, bytes.substr(0, kChunk), written);
        if (error == 0 && written == 0) return EIO;
        if (error == 0) {
            bytes.remove_prefix(written);
            lastProgress = NowMilliseconds();
            if (policy_.wait && !bytes.empty() && !policy_.wait()) return ECANCELED;
            continue;
        }
        if (error != EAGAIN) return error;
        // Not ready for more: look again shortly, calling the hook between.
        fs::WaitForDevice(target_, fd_, policy_.wait ? 20 : policy_.stallMilliseconds ? 100 : -1);
        if (policy_.wait && !policy_.wait()) return ECANCELED;
        if (policy_.stallMilliseconds && NowMilliseconds() - lastProgress >= policy_.stallMilliseconds) {
            return ETIMEDOUT;
        }
    }
    return 0;
}

WriteResult SafeFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0) return Fail(EBADF, WriteStep::Write);
    const bool device = target_.kind != TargetKind::File;
    if (const int error = device ? WriteWaiting(bytes) : WriteAll(fd_, bytes)) return Fail(error, WriteStep::Write);
    return {};
}

// Where the system refuses the replacement but the file may be written, the
// complete temporary is copied into it; the temporary then goes.
WriteResult SafeFileWriter::CopyTemporaryInPlace() {
    int source = -1;
    if (const int error = fs::OpenToRead(temporary_.name, source)) return Fail(error, WriteStep::Finish);
    const WriteResult opened = OpenInPlace(false);
    if (!opened.ok()) {
        (void)fs::Close(source);
        return Fail(opened.error, WriteStep::Finish);
    }
    char buffer[1 << 16];
    for (;;) {
        std::size_t got = 0;
        if (const int error = fs::ReadSome(source, buffer, sizeof buffer, got)) {
            (void)fs::Close(source);
            return Fail(error, WriteStep::Finish);
        }
        if (got == 0) break;
        if (const int error = WriteAll(fd_, std::string_view(buffer, got))) {
            (void)fs::Close(source);
            return Fail(error, WriteStep::Write);
        }
    }
    (void)fs::Close(source);
    const int flushed = fs::Flush(fd_);
    const int closed = fs::Close(fd_);
    fd_ = -1;
    if (flushed) return Fail(flushed, WriteStep::Finish);
    if (closed) return Fail(closed, WriteStep::Finish);
    Abandon();  // the temporary goes
    return {};
}

WriteResult SafeFileWriter::Commit() {
    if (fd_ < 0) return Fail(EBADF, WriteStep::Finish);
    // A terminal or a pipe has nothing to flush to a disk.
    if (target_.kind == TargetKind::File) {
        if (const int error = fs::Flush(fd_)) return Fail(error, WriteStep::Finish);
    }
    bool placed = false;
    if (!inPlace_) {
        // Complete and on the disk: from here on it may outlive the process,
        // until it has taken the old file's place.
        const CleanUpHeld held;
        const bool named = !temporary_.name.empty();
        if (const int error = fs::MakeWhole(fd_, target_, temporary_, placed)) return Fail(error, WriteStep::Finish);
        if (!named && !temporary_.name.empty()) Record();
    }
    const int closed = fs::Close(fd_);
    fd_ = -1;
    if (closed) return Fail(closed, WriteStep::Finish);
    if (inPlace_) return {};
    if (!placed) {
        bool refused = false;
        if (const int error = fs::MoveIntoPlace(temporary_.name, target_, refused)) {
            if (refused) return CopyTemporaryInPlace();
            return Fail(error, WriteStep::Finish);
        }
    }
    if (recorded_) {
        const CleanUpHeld held;
        ForgetTemporaryFile(record_);
        recorded_ = false;
    }
    temporary_ = {};
    fs::SyncFolder(target_);
    return {};
}
