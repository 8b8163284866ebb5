#include "export/file_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <linux/magic.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export/signals_held.h"
#include "export/temporary_files.h"

namespace {

constexpr std::size_t kLongestName = NAME_MAX;
constexpr std::size_t kChunk = 1 << 20;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a link lives in /proc: its text names no file to follow (such as
// "pipe:[123]", or a removed file's name with " (deleted)"), and only the
// system's own opening reaches what it stands for, as for /dev/stdout,
// /dev/fd/N or a shell's >(...).
bool IsDescriptorLink(const std::string& link) {
    struct statfs where {};
    return statfs(FolderOf(link).c_str(), &where) == 0 && where.f_type == PROC_SUPER_MAGIC;
}

// Follows symbolic links to the path that really gets the content; a link to
// a file that does not exist yet leads to where that file will be. A link in
// /proc is never followed by its text: `throughDescriptor` is set and the
// path stays the link.
int ResolveLinks(std::string path, std::string& resolved, bool& throughDescriptor) {
    throughDescriptor = false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            resolved = path;
            return 0;
        }
        if (IsDescriptorLink(path)) {
            resolved = path;
            throughDescriptor = true;
            return 0;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0) return errno;
        if (length == 0) return ENOENT;
        std::string next(target, static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    return ELOOP;
}

bool FolderIsMissing(const std::string& path) {
    struct stat folder {};
    return stat(FolderOf(path).c_str(), &folder) != 0 && errno == ENOENT;
}

// ".name.XXXXXX" beside the target; a name too long for that keeps as much of
// itself as fits, cut where a UTF-8 character begins.
std::string TemporaryPattern(const std::string& target) {
    std::string name = NameOf(target);
    const std::size_t room = kLongestName - std::strlen(
                                                "."
                                                ".XXXXXX");
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return FolderOf(target) + "/." + name + ".XXXXXX";
}

// Whether a list of extended attribute names (as listxattr gives it) holds
// what a new file beside it would not get: attributes of the user's or of
// trusted programs, or an access control list (POSIX or NFSv4). Security
// labels do not count: the system gives a new file its own.
bool NamesAttributesOfItsOwn(std::string_view names) {
    while (!names.empty()) {
        const std::string_view attribute = names.substr(0, names.find('\0'));
        if (attribute.rfind("user.", 0) == 0 || attribute.rfind("trusted.", 0) == 0 ||
            attribute == "system.posix_acl_access" || attribute == "system.nfs4_acl" || attribute == "system.richacl") {
            return true;
        }
        names.remove_prefix(std::min(names.size(), attribute.size() + 1));
    }
    return false;
}

// The same for a file, through `list` (listxattr on a path, or flistxattr on
// a descriptor).
template <class List>
bool HasAttributesOfItsOwn(List list) {
    ssize_t length = list(nullptr, 0);
    if (length <= 0) return false;
    std::string names(static_cast<std::size_t>(length), '\0');
    length = list(names.data(), names.size());
    if (length < 0) return errno == ERANGE;  // more came meanwhile: surely some
    return NamesAttributesOfItsOwn(std::string_view(names.data(), static_cast<std::size_t>(length)));
}

bool PathHasAttributesOfItsOwn(const std::string& path) {
    return HasAttributesOfItsOwn([&](char* list, std::size_t size) { return listxattr(path.c_str(), list, size); });
}

bool DescriptorHasAttributesOfItsOwn(int fd) {
    return HasAttributesOfItsOwn([&](char* list, std::size_t size) { return flistxattr(fd, list, size); });
}

// The sticky bit lets only the file's owner, the folder's owner or root
// replace a file; anybody else gets EPERM at the rename.
bool StickyFolderRefuses(const std::string& target, const struct stat& file) {
    struct stat folder {};
    if (stat(FolderOf(target).c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX)) return false;
    const uid_t me = geteuid();
    return me != 0 && me != file.st_uid && me != folder.st_uid;
}

// Gives the new file the old one's owner, group and permissions, and checks
// that each of them took: a bit the system quietly drops (the set-group-ID
// bit of a group the user is not in) counts as not kept.
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // A member of the file's group may still give the group.
            if (now.st_uid != old.st_uid || fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return false;
        }
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) return false;
    if (fstat(fd, &now) != 0) return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Tries `take` on `pattern` with its XXXXXX replaced by random letters,
// again with other letters while the name is taken. `take` returns 0 or an
// errno value; so does this.
template <class Take>
int TakeRandomName(std::string& pattern, Take take) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t at = pattern.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            const std::uint64_t now = static_cast<std::uint64_t>(clock()) * 2654435761u + getpid() + attempt;
            std::memcpy(random, &now, sizeof random);
        }
        for (int k = 0; k < 6; ++k) pattern[at + k] = kLetters[random[k] % (sizeof kLetters - 1)];
        const int error = take(pattern);
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// Makes a new file from `pattern` (ending in XXXXXX, replaced here) with
// `mode`, under the umask and the folder's default access control list, as
// the system makes any file.
int CreateTemporary(std::string& pattern, mode_t mode) {
    int fd = -1;
    const int error = TakeRandomName(pattern, [&](const std::string& path) {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        return fd >= 0 ? 0 : errno;
    });
    errno = error;
    return error ? -1 : fd;
}

// The name under which /proc reaches an open file of this process.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file with no name at all in `folder`, made with `mode` as CreateTemporary
// makes one, or -1 with errno. Nothing is left of it when the process dies,
// however it dies; it is given a name once it is complete, through /proc, so
// a system without /proc counts as one that cannot make it (EOPNOTSUPP, as a
// file system that cannot).
int CreateUnnamed(const std::string& folder, mode_t mode) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    if (access(DescriptorPath(fd).c_str(), F_OK) != 0) {
        close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
}

// Gives the unnamed file `fd` the name `path`; EEXIST where that is taken.
int NameUnnamed(int fd, const std::string& path) {
    return linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Whether the open file that a link in /proc stands for was opened for
// appending (">> log"): its flags, from the fdinfo beside the fd folder.
bool DescriptorAppends(const std::string& link) {
    char folder[PATH_MAX];
    if (!realpath(FolderOf(link).c_str(), folder)) return false;
    std::string info = folder;
    if (info.size() < 3 || info.compare(info.size() - 3, 3, "/fd") != 0) return false;
    std::FILE* file = std::fopen((info + "info/" + NameOf(link)).c_str(), "re");
    if (!file) return false;
    unsigned long flags = 0;
    bool found = false;
    char line[128];
    while (!found && std::fgets(line, sizeof line, file)) found = std::sscanf(line, "flags: %lo", &flags) == 1;
    std::fclose(file);
    return found && (flags & O_APPEND);
}

// Errors of a rename that writing in place may still get past.
bool RenameRefused(int error) {
    return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV || error == ETXTBSY;
}

std::int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), std::min(bytes.size(), kChunk * 64));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;  // no progress and no error: never loop on it
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

bool SafeFileWriter::IsTerminal() const { return fd_ >= 0 && isatty(fd_); }

void SafeFileWriter::Abandon() {
    if (recorded_) {
        // A named temporary is emptied and removed while it is still open.
        // Emptied first: a full file system may refuse even a removal (FUSE
        // hides a file that is open under a new name, which needs room).
        // Removed before it is closed: FUSE hears of a close only a moment
        // after it returns, and a removal in that moment may leave the
        // hidden name behind for good. (While the temporary is copied into
        // a file written in place, the open file is that file: left as the
        // failure left it.)
        if (fd_ >= 0 && !inPlace_) (void)ftruncate(fd_, 0);
        const SignalsHeld held;
        if (!RemoveTemporary()) {
            leftover_ = temporary_;
            leftoverError_ = errno;
        }
        ForgetTemporaryFile(record_);
        recorded_ = false;
    }
    if (fd_ >= 0) close(fd_);  // an unnamed file goes with it
    fd_ = -1;
    temporary_.clear();
    unnamed_ = false;
}

// A file system may refuse the removal for a moment (FUSE releases a closed
// file after close returns): a few tries, a little further apart each time.
bool SafeFileWriter::RemoveTemporary() {
    constexpr int kTries = 8;
    for (int tried = 0;; ++tried) {
        if (unlink(temporary_.c_str()) == 0 || errno == ENOENT) return true;
        if (tried + 1 == kTries) return false;
        const int error = errno;
        usleep(static_cast<useconds_t>(1000) << tried);  // 1 ms up to 128 ms, a quarter of a second in all
        errno = error;
    }
}

WriteResult SafeFileWriter::Fail(int error, WriteStep step) {
    Abandon();
    WriteResult result;
    result.leftover = leftover_;
    result.leftoverError = leftoverError_;
    result.error = error;
    result.step = step;
    result.folderMissing = error == ENOENT && step == WriteStep::Open && FolderIsMissing(target_);
    result.oldFileIntact = !truncated_;
    result.target = kind_;
    return result;
}

WriteResult SafeFileWriter::Open(const std::string& path) {
    Abandon();
    leftover_.clear();
    leftoverError_ = 0;
    inPlace_ = device_ = truncated_ = false;
    kind_ = TargetKind::File;
    target_ = path;
    if (path.empty()) return Fail(ENOENT, WriteStep::Open);
    bool throughDescriptor = false;
    if (const int error = ResolveLinks(path, target_, throughDescriptor)) return Fail(error, WriteStep::Open);

    struct stat existing {};
    const bool exists = stat(target_.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) return Fail(errno, WriteStep::Open);
    if (exists && S_ISDIR(existing.st_mode)) return Fail(EISDIR, WriteStep::Open);
    if (exists && !S_ISREG(existing.st_mode)) return OpenDevice(existing);
    // An open file reached through /proc has no name to put a new file
    // beside: it is written in place, as the shell's "> /dev/fd/3" would, and
    // one that was opened for appending (">> log") is appended to.
    if (throughDescriptor) return OpenInPlace(exists, DescriptorAppends(target_));
    if (!exists && FolderIsMissing(target_)) return Fail(ENOENT, WriteStep::Open);
    // What the user may not write stays as it is, as it would for a plain
    // write: the system decides, for the effective user (root may).
    if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        return Fail(errno, WriteStep::Open);
    }

    const bool replaceable = !exists || (existing.st_nlink == 1 && !PathHasAttributesOfItsOwn(target_) &&
                                         !StickyFolderRefuses(target_, existing));
    if (!replaceable) return OpenInPlace(exists, false);

    return OpenReplacement(exists, existing);
}

WriteResult SafeFileWriter::OpenReplacement(bool exists, const struct stat& existing) {
    // A new file is made as a plain create makes one (0666 under the umask
    // and the default access control list). The replacement of an existing
    // file starts private, so that nobody can open it before it has the old
    // file's permissions. It is made without a name where the file system
    // can, so that no way of ending the program leaves it behind; elsewhere
    // it has a hidden name beside the target from the start.
    const mode_t mode = exists ? 0600 : 0666;
    int fd = CreateUnnamed(FolderOf(target_), mode);
    unnamed_ = fd >= 0;
    if (!unnamed_) {
        // Made and recorded with signals held, so that a signal's clean-up
        // never misses a file that is already there.
        std::string pattern = TemporaryPattern(target_);
        const SignalsHeld held;
        fd = CreateTemporary(pattern, mode);
        if (fd >= 0) Record(pattern);
    }
    if (fd < 0) {
        // Out of room on the disk: the old file must not be risked on it.
        if (exists && (errno == ENOSPC || errno == EDQUOT)) return Fail(errno, WriteStep::Open);
        return OpenInPlace(exists, false);
    }
    fd_ = fd;
    // A new file is left as the system made it. An existing one must come out
    // as it was: its owner, group and permissions, and nothing that the
    // folder gives a new file (a default access control list).
    const bool same = !exists || (KeepOwnerAndMode(fd, existing) && !DescriptorHasAttributesOfItsOwn(fd));
    if (!same) {
        Abandon();
        return OpenInPlace(exists, false);
    }
    return {};
}

void SafeFileWriter::Record(const std::string& temporary) {
    temporary_ = temporary;
    RecordTemporaryFile(record_, temporary_.c_str());
    recorded_ = true;
}

WriteResult SafeFileWriter::OpenInPlace(bool exists, bool append) {
    inPlace_ = true;
    // An existing file is opened without O_CREAT: in a sticky folder the
    // system refuses O_CREAT on another user's file even where writing it is
    // allowed.
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : O_TRUNC);
    fd_ = open(target_.c_str(), exists ? flags : flags | O_CREAT, 0666);
    if (fd_ < 0 && exists && errno == ENOENT) fd_ = open(target_.c_str(), flags | O_CREAT, 0666);
    if (fd_ < 0) return Fail(errno, WriteStep::Open);
    truncated_ = exists && !append;
    return {};
}

WriteResult SafeFileWriter::OpenDevice(const struct stat& existing) {
    inPlace_ = device_ = true;
    kind_ = S_ISFIFO(existing.st_mode)   ? TargetKind::NamedPipe
            : S_ISSOCK(existing.st_mode) ? TargetKind::Socket
                                         : TargetKind::Device;
    // A socket cannot be opened at all: said as what it is.
    if (kind_ == TargetKind::Socket) return Fail(ENXIO, WriteStep::Open);
    if (!policy_.wait) {
        // As a shell's redirection does: a named pipe is waited on until a
        // reader opens it.
        fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return Fail(errno, WriteStep::Open);
        return {};
    }
    // Without blocking, so that the wait policy's hook runs between tries
    // (the window stays responsive): a named pipe without a reader is tried again until one comes, the hook
    // gives up, or the stall limit passes.
    const std::int64_t start = NowMilliseconds();
    for (;;) {
        fd_ = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ >= 0) return {};
        const int error = errno;
        if (error != ENXIO || kind_ != TargetKind::NamedPipe) return Fail(error, WriteStep::Open);
        if (!policy_.wait()) return Fail(ECANCELED, WriteStep::Open);
        if (policy_.stallMilliseconds && NowMilliseconds() - start >= policy_.stallMilliseconds) {
            return Fail(ENXIO, WriteStep::Open);
        }
        poll(nullptr, 0, 20);
    }
}

int SafeFileWriter::WriteWaiting(std::string_view bytes) {
    std::int64_t lastProgress = NowMilliseconds();
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), std::min(bytes.size(), kChunk));
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            lastProgress = NowMilliseconds();
            if (policy_.wait && !bytes.empty() && !policy_.wait()) return ECANCELED;
            continue;
        }
        if (written == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        // Not ready for more: look again shortly, calling the hook between.
        pollfd ready{fd_, POLLOUT, 0};
        poll(&ready, 1, policy_.wait ? 20 : policy_.stallMilliseconds ? 100 : -1);
        if (policy_.wait && !policy_.wait()) return ECANCELED;
        if (policy_.stallMilliseconds && NowMilliseconds() - lastProgress >= policy_.stallMilliseconds) {
            return ETIMEDOUT;
        }
    }
    return 0;
}

WriteResult SafeFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0) return Fail(EBADF, WriteStep::Write);
    if (const int error = device_ ? WriteWaiting(bytes) : WriteAll(fd_, bytes)) return Fail(error, WriteStep::Write);
    return {};
}

WriteResult SafeFileWriter::CopyTemporaryInPlace() {
    const int source = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return Fail(errno, WriteStep::Finish);
    const WriteResult opened = OpenInPlace(true, false);
    if (!opened.ok()) {
        close(source);
        return Fail(opened.error, WriteStep::Finish);
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            close(source);
            return Fail(error, WriteStep::Finish);
        }
        if (got == 0) break;
        if (const int error = WriteAll(fd_, std::string_view(buffer, static_cast<std::size_t>(got)))) {
            close(source);
            return Fail(error, WriteStep::Write);
        }
    }
    close(source);
    const bool synced = fsync(fd_) == 0;
    const int syncError = errno;
    const int closed = close(fd_);
    const int closeError = errno;
    fd_ = -1;
    if (!synced) return Fail(syncError, WriteStep::Finish);
    if (closed != 0) return Fail(closeError, WriteStep::Finish);
    Abandon();  // the temporary file goes
    return {};
}

WriteResult SafeFileWriter::Commit() {
    if (fd_ < 0) return Fail(EBADF, WriteStep::Finish);
    if (!device_ && fsync(fd_) != 0) return Fail(errno, WriteStep::Finish);
    if (unnamed_) {
        // Complete and on the disk: where the target has no file yet, the
        // new one takes its name at once. Where it has, the new file gets a
        // hidden name first, which the rename below moves into place.
        const int named = NameUnnamed(fd_, target_);
        if (named == 0) {
            close(fd_);  // flushed already: closing can lose nothing
            fd_ = -1;
            unnamed_ = false;
            SyncFolder();
            return {};
        }
        if (named != EEXIST) return Fail(named, WriteStep::Finish);
        std::string pattern = TemporaryPattern(target_);
        const SignalsHeld held;
        const int error = TakeRandomName(pattern, [&](const std::string& path) { return NameUnnamed(fd_, path); });
        if (error) return Fail(error, WriteStep::Finish);
        Record(pattern);
        unnamed_ = false;
    }
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) return Fail(errno, WriteStep::Finish);
    if (inPlace_) return {};
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        if (!RenameRefused(errno)) return Fail(errno, WriteStep::Finish);
        return CopyTemporaryInPlace();
    }
    {
        const SignalsHeld held;
        ForgetTemporaryFile(record_);
        recorded_ = false;
    }
    temporary_.clear();
    SyncFolder();
    return {};
}

// Makes the new name itself durable; the file is in place either way.
void SafeFileWriter::SyncFolder() const {
    const int folder = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}
