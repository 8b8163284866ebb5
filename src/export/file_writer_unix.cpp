// What the file writer asks of Linux (file_writer_system.h): links followed
// (those in /proc opened as the system opens them), a replacement made
// without a name where the file system can (O_TMPFILE) and with a hidden one
// beside the target where it cannot, the old file's owner, group and
// permissions given to it, rename(2) into place.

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

#include "export/file_writer_system.h"
#include "text/cp936.h"

namespace {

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

// ".name.XXXXXX" beside the target; a name too long for that keeps as much of
// itself as fits, cut where a UTF-8 character begins.
std::string TemporaryPattern(const std::string& target) {
    std::string name = NameOf(target);
    const std::size_t room = NAME_MAX - std::strlen("..XXXXXX");
    if (name.size() > room) name.resize(Utf8CharacterStart(name, room));
    return FolderOf(target) + "/." + name + ".XXXXXX";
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

// The name under which /proc reaches an open file of this process.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file with no name at all in `folder`, or -1 with errno. Nothing is left
// of it when the process dies, however it dies; it is given a name once it
// is complete, through /proc, so a system without /proc counts as one that
// cannot make it (EOPNOTSUPP, as a file system that cannot).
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

}  // namespace

namespace file_system {

int Examine(const std::string& path, Target& target) {
    if (const int error = ResolveLinks(path, target.path, target.descriptor)) return error;
    struct stat existing {};
    target.exists = stat(target.path.c_str(), &existing) == 0;
    if (!target.exists) return errno == ENOENT ? 0 : errno;
    target.folder = S_ISDIR(existing.st_mode);
    if (target.folder) return 0;
    if (!S_ISREG(existing.st_mode)) {
        target.kind = S_ISFIFO(existing.st_mode)   ? TargetKind::NamedPipe
                      : S_ISSOCK(existing.st_mode) ? TargetKind::Socket
                                                   : TargetKind::Device;
        return 0;
    }
    if (target.descriptor) {
        target.appends = DescriptorAppends(target.path);
        return 0;
    }
    // For the effective user: root may write what others may not.
    if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) target.writeRefused = errno;
    target.replaceable = existing.st_nlink == 1 && !PathHasAttributesOfItsOwn(target.path) &&
                         !StickyFolderRefuses(target.path, existing);
    return 0;
}

bool FolderIsMissing(const std::string& path) {
    struct stat folder {};
    return stat(FolderOf(path).c_str(), &folder) != 0 && errno == ENOENT;
}

int MakeTemporary(const Target& target, Temporary& temporary, int& fd) {
    // A new file is made as a plain create makes one (0666 under the umask
    // and the default access control list). The replacement of an existing
    // file starts private, so that nobody can open it before it has the old
    // file's permissions.
    const mode_t mode = target.exists || target.ownerOnly ? 0600 : 0666;
    fd = CreateUnnamed(FolderOf(target.path), mode);
    temporary.vanishes = fd >= 0;
    if (fd >= 0) return 0;
    std::string pattern = TemporaryPattern(target.path);
    const int error = TakeRandomName(pattern, [&](const std::string& name) {
        fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        return fd >= 0 ? 0 : errno;
    });
    if (error == 0) temporary.name = pattern;
    return error;
}

// Gives the new file the old one's owner, group and permissions, and checks
// that each of them took: a bit the system quietly drops (the set-group-ID
// bit of a group the user is not in) counts as not kept. Nothing that the
// folder gives a new file (a default access control list) may come with it.
bool LooksLikeTarget(int fd, const Target& target) {
    struct stat old {};
    struct stat now {};
    if (stat(target.path.c_str(), &old) != 0 || fstat(fd, &now) != 0) return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // A member of the file's group may still give the group.
            if (now.st_uid != old.st_uid || fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return false;
        }
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) return false;
    if (fstat(fd, &now) != 0) return false;
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777) &&
           !DescriptorHasAttributesOfItsOwn(fd);
}

int MakeWhole(int fd, const Target& target, Temporary& temporary, bool& placed) {
    placed = false;
    if (!temporary.name.empty()) return 0;
    // Where the target has no file yet, the new one takes its name at once.
    // Where it has, the new file gets a hidden name first, which a rename
    // then moves into place.
    const int named = NameUnnamed(fd, target.path);
    if (named != EEXIST) {
        placed = named == 0;
        return named;
    }
    std::string pattern = TemporaryPattern(target.path);
    const int error = TakeRandomName(pattern, [&](const std::string& name) { return NameUnnamed(fd, name); });
    if (error == 0) {
        temporary.name = pattern;
        temporary.vanishes = false;
    }
    return error;
}

int MoveIntoPlace(const std::string& temporary, const Target& target, bool& refused) {
    refused = false;
    if (rename(temporary.c_str(), target.path.c_str()) == 0) return 0;
    const int error = errno;
    refused = error == EPERM || error == EACCES || error == EBUSY || error == EXDEV || error == ETXTBSY;
    return error;
}

int GiveUp(int fd, const std::string& temporary) {
    if (temporary.empty()) return 0;  // one without a name goes when it is closed
    if (fd >= 0) (void)ftruncate(fd, 0);
    return unlink(temporary.c_str()) == 0 ? 0 : errno;
}

int OpenInPlace(const Target& target, bool append, int& fd) {
    // An existing file is opened without O_CREAT: in a sticky folder the
    // system refuses O_CREAT on another user's file even where writing it is
    // allowed.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : O_TRUNC);
    const mode_t mode = target.ownerOnly ? 0600 : 0666;
    fd = open(target.path.c_str(), target.exists ? flags : flags | O_CREAT, mode);
    if (fd < 0 && target.exists && errno == ENOENT) fd = open(target.path.c_str(), flags | O_CREAT, mode);
    return fd >= 0 ? 0 : errno;
}

int OpenDevice(const Target& target, bool waiting, int& fd) {
    fd = open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (waiting ? O_NONBLOCK : 0));
    if (fd >= 0) return 0;
    // A named pipe without a reader, opened without blocking.
    return errno == ENXIO && waiting && target.kind == TargetKind::NamedPipe ? EAGAIN : errno;
}

void WaitForDevice(const Target&, int fd, int milliseconds) {
    pollfd ready{fd, POLLOUT, 0};
    poll(fd >= 0 ? &ready : nullptr, fd >= 0 ? 1 : 0, milliseconds);
}

int WriteSome(int fd, std::string_view bytes, std::size_t& written) {
    for (;;) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote >= 0) {
            written = static_cast<std::size_t>(wrote);
            return 0;
        }
        if (errno != EINTR) return errno == EWOULDBLOCK ? EAGAIN : errno;
    }
}

int Flush(int fd) { return fsync(fd) == 0 ? 0 : errno; }

int Close(int fd) { return close(fd) == 0 ? 0 : errno; }

int OpenToRead(const std::string& path, int& fd) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? 0 : errno;
}

int ReadSome(int fd, char* buffer, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t read = ::read(fd, buffer, size);
        if (read >= 0) {
            got = static_cast<std::size_t>(read);
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

void SyncFolder(const Target& target) {
    const int folder = open(FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

bool IsTerminal(int fd) { return isatty(fd) != 0; }

}  // namespace file_system
