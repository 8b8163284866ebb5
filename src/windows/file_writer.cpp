// The file writer on Windows, with the promises of the Linux one
// (export/file_writer.h) in Windows' terms:
//
// - A file marked read-only is refused and stays untouched, as Windows
//   refuses to write it; so is a folder, and a missing folder is said to be.
// - A file is replaced through a new file beside it (".name.XXXXXX", hidden):
//   the bytes go there, are flushed to the disk (FlushFileBuffers), and only
//   then does the new file take the old one's place, with ReplaceFileW, which
//   keeps the old file's access control list, attributes, alternate data
//   streams and creation time. A file that did not exist is moved into place
//   (MoveFileExW, written through). Until the new file is complete it is
//   marked for deletion, so that not even a killed process leaves it behind;
//   the console's Ctrl+C, close and logoff remove it as well.
// - The file is written in place, truncated, when it has more than one name
//   (hard links), when no new file can be made beside it, or when the
//   replacement is refused (another program holds the old file open without
//   letting it be deleted, but lets it be written).
// - A device (NUL, CON, COM1) or a named pipe is written in place and never
//   replaced; a named pipe is written without blocking when there is a wait
//   hook.
// - Everything goes in binary: a "\r\n" stays two bytes.

#include "export/file_writer.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/signals_held.h"
#include "export/temporary_files.h"
#include "windows/system_error.h"
#include "windows/wide_text.h"

namespace {

constexpr std::size_t kLongestName = 255;  // UTF-16 units in one name
constexpr std::size_t kChunk = 1 << 20;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring FolderOf(const std::wstring& path) {
    std::size_t slash = path.size();
    while (slash > 0 && !IsSeparator(path[slash - 1])) --slash;
    if (slash == 0) {
        // "C:name" is a name in drive C's current folder.
        if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L".";
        return L".";
    }
    std::wstring folder = path.substr(0, slash);
    // A root keeps its separator ("C:\", "\"); any other folder loses it.
    if (folder.size() > 1 && !(folder.size() == 3 && folder[1] == L':')) folder.pop_back();
    return folder;
}

std::wstring NameOf(const std::wstring& path) {
    std::size_t slash = path.size();
    while (slash > 0 && !IsSeparator(path[slash - 1])) --slash;
    if (slash == 0 && path.size() >= 2 && path[1] == L':') return path.substr(2);
    return path.substr(slash);
}

std::wstring FullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return full;
}

bool FolderIsMissing(const std::wstring& path) {
    if (GetFileAttributesW(FolderOf(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// What a path names, found without opening it for anything but its
// attributes.
struct Found {
    DWORD error = ERROR_SUCCESS;  // ERROR_FILE_NOT_FOUND: nothing there
    DWORD type = FILE_TYPE_UNKNOWN;
    DWORD attributes = 0;
    DWORD links = 1;
};

Found Look(const std::wstring& path) {
    Found found;
    const HANDLE probe =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        found.error = GetLastError();
        return found;
    }
    found.type = GetFileType(probe);
    BY_HANDLE_FILE_INFORMATION information{};
    if (found.type == FILE_TYPE_DISK && GetFileInformationByHandle(probe, &information)) {
        found.attributes = information.dwFileAttributes;
        found.links = information.nNumberOfLinks;
    }
    CloseHandle(probe);
    return found;
}

// ".name.XXXXXX" beside the target; a name too long for that keeps as much of
// itself as fits, never cutting a surrogate pair.
std::wstring TemporaryPattern(const std::wstring& target) {
    std::wstring name = NameOf(target);
    const std::size_t room = kLongestName - std::wcslen(L"..XXXXXX");
    if (name.size() > room) {
        std::size_t cut = room;
        if (cut > 0 && name[cut] >= 0xDC00 && name[cut] <= 0xDFFF) --cut;
        name.resize(cut);
    }
    std::wstring folder = FolderOf(target);
    if (!IsSeparator(folder.back())) folder += L'\\';
    return folder + L"." + name + L".XXXXXX";
}

std::uint64_t RandomBits() {
    // RtlGenRandom, exported by advapi32 as SystemFunction036, needs no
    // provider; the tick and the process tell apart the rare failure.
    using GenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
    static const auto generate = reinterpret_cast<GenRandom>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"advapi32.dll"), "SystemFunction036")));
    std::uint64_t bits = 0;
    if (generate && generate(&bits, sizeof bits)) return bits;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart) * 2654435761u + GetCurrentProcessId();
}

// Makes a new file from `pattern`, its XXXXXX replaced by random letters
// (other letters while the name is taken), hidden and open for writing.
HANDLE CreateTemporary(std::wstring& pattern, DWORD& error) {
    static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t at = pattern.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = RandomBits();
        for (int k = 0; k < 6; ++k, bits /= 36) pattern[at + k] = kLetters[bits % 36];
        const HANDLE file =
            CreateFileW(pattern.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Marks or unmarks an open file for deletion when its last handle closes:
// however the process ends, a marked file goes with it.
bool MarkForDeletion(HANDLE file, bool mark) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = mark ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Gives the open file `attributes` (0: what a new file has).
bool SetAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};  // zero times: left as they are
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_ARCHIVE;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A descriptor for `file`, which then belongs to it; -1 (and `file` closed)
// where none can be had.
int Adopt(HANDLE file) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (fd < 0) CloseHandle(file);
    return fd;
}

// Errors of a replacement that writing in place may still get past.
bool ReplacementRefused(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_USER_MAPPED_FILE || error == ERROR_NOT_SAME_DEVICE;
}

// Whether the old file can be replaced at all: ReplaceFileW needs to delete
// it. Asked before trying, as a refused ReplaceFileW may leave files of its
// own behind.
DWORD ReplaceableError(const std::wstring& target) {
    const HANDLE file = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// Puts the complete new file where it belongs: where no file is (or the old
// one went meanwhile) it takes the name; where one is, it takes the old
// one's place. ERROR_SUCCESS, or the error; `refused` when the old file may
// not be replaced, so that it is to be written in place instead.
DWORD MoveIntoPlace(const std::wstring& temporary, const std::wstring& target, bool& refused) {
    refused = false;
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return ERROR_SUCCESS;
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return GetLastError();
    DWORD error = ReplaceableError(target);
    if (error == ERROR_FILE_NOT_FOUND) {
        return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? ERROR_SUCCESS : GetLastError();
    }
    if (error == ERROR_SUCCESS) {
        if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) return ERROR_SUCCESS;
        error = GetLastError();
    }
    refused = ReplacementRefused(error);
    return error;
}

std::int64_t NowMilliseconds() { return static_cast<std::int64_t>(GetTickCount64()); }

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return EBADF;
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kChunk * 64));
        if (!WriteFile(file, bytes.data(), size, &written, nullptr)) return LastErrorAsErrno();
        if (written == 0) return EIO;  // no progress and no error: never loop on it
        bytes.remove_prefix(written);
    }
    return 0;
}

SafeFileWriter::~SafeFileWriter() { Abandon(); }

bool SafeFileWriter::IsTerminal() const {
    DWORD mode = 0;
    return fd_ >= 0 && GetConsoleMode(HandleOf(fd_), &mode);
}

void SafeFileWriter::Abandon() {
    if (fd_ >= 0) _close(fd_);  // a file still marked for deletion goes with it
    fd_ = -1;
    if (recorded_) {
        const SignalsHeld held;
        if (const auto wide = WideFromUtf8(temporary_)) DeleteFileW(wide->c_str());
        ForgetTemporaryFile(record_);
        recorded_ = false;
    }
    temporary_.clear();
    unnamed_ = false;
}

WriteResult SafeFileWriter::Fail(int error, WriteStep step) {
    Abandon();
    WriteResult result;
    result.error = error;
    result.step = step;
    if (error == ENOENT && step == WriteStep::Open) {
        if (const auto wide = WideFromUtf8(target_)) result.folderMissing = FolderIsMissing(*wide);
    }
    result.oldFileIntact = !truncated_;
    result.target = kind_;
    return result;
}

WriteResult SafeFileWriter::Open(const std::string& path) {
    Abandon();
    inPlace_ = device_ = truncated_ = false;
    kind_ = TargetKind::File;
    target_ = path;
    if (path.empty()) return Fail(ENOENT, WriteStep::Open);
    const auto wide = WideFromUtf8(path);
    if (!wide) return Fail(EINVAL, WriteStep::Open);
    const std::wstring target = FullPath(*wide);
    target_ = Utf8FromWide(target);

    const Found found = Look(target);
    const bool exists = found.error == ERROR_SUCCESS;
    if (!exists && found.error != ERROR_FILE_NOT_FOUND) {
        // A console cannot be looked at that way, but may be written.
        if (found.error != ERROR_INVALID_HANDLE && found.error != ERROR_INVALID_PARAMETER) {
            return Fail(ErrnoFromSystemError(found.error), WriteStep::Open);
        }
        struct stat device {};
        device.st_mode = S_IFCHR;
        return OpenDevice(device);
    }
    if (exists && found.type != FILE_TYPE_DISK) {
        struct stat device {};
        device.st_mode = found.type == FILE_TYPE_PIPE ? _S_IFIFO : S_IFCHR;
        return OpenDevice(device);
    }
    if (exists && (found.attributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(EISDIR, WriteStep::Open);
    if (!exists && FolderIsMissing(target)) return Fail(ENOENT, WriteStep::Open);
    // A read-only file stays as it is, as Windows keeps it.
    if (exists && (found.attributes & FILE_ATTRIBUTE_READONLY)) return Fail(EACCES, WriteStep::Open);
    if (exists && found.links > 1) return OpenInPlace(exists, false);

    return OpenReplacement(exists, {});
}

WriteResult SafeFileWriter::OpenReplacement(bool exists, const struct stat&) {
    // The new file is made hidden and marked for deletion until it is
    // complete; recorded too, with signals held, for the console's events.
    const auto target = WideFromUtf8(target_);
    if (!target) return Fail(EINVAL, WriteStep::Open);
    std::wstring pattern = TemporaryPattern(*target);
    DWORD error = ERROR_SUCCESS;
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        const SignalsHeld held;
        file = CreateTemporary(pattern, error);
        if (file != INVALID_HANDLE_VALUE) Record(Utf8FromWide(pattern));
    }
    if (file == INVALID_HANDLE_VALUE) {
        // Out of room on the disk: the old file must not be risked on it.
        if (exists && (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)) {
            return Fail(ErrnoFromSystemError(error), WriteStep::Open);
        }
        return OpenInPlace(exists, false);
    }
    unnamed_ = MarkForDeletion(file, true);
    fd_ = Adopt(file);
    if (fd_ < 0) return Fail(EMFILE, WriteStep::Open);
    return {};
}

void SafeFileWriter::Record(const std::string& temporary) {
    temporary_ = temporary;
    RecordTemporaryFile(record_, temporary_.c_str());
    recorded_ = true;
}

WriteResult SafeFileWriter::OpenInPlace(bool exists, bool /*append*/) {
    inPlace_ = true;
    const auto target = WideFromUtf8(target_);
    if (!target) return Fail(EINVAL, WriteStep::Open);
    const HANDLE file = CreateFileW(target->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(LastErrorAsErrno(), WriteStep::Open);
    fd_ = Adopt(file);
    if (fd_ < 0) return Fail(EMFILE, WriteStep::Open);
    if (!SetEndOfFile(file)) return Fail(LastErrorAsErrno(), WriteStep::Open);
    truncated_ = exists;
    return {};
}

WriteResult SafeFileWriter::OpenDevice(const struct stat& existing) {
    inPlace_ = device_ = true;
    kind_ = (existing.st_mode & S_IFMT) == _S_IFIFO ? TargetKind::NamedPipe : TargetKind::Device;
    const auto target = WideFromUtf8(target_);
    if (!target) return Fail(EINVAL, WriteStep::Open);
    // A named pipe whose every instance is taken is tried again until one is
    // free, the hook gives up, or the stall limit passes; without a hook it
    // is waited for, as a shell's redirection waits.
    const std::int64_t start = NowMilliseconds();
    for (;;) {
        const HANDLE file = CreateFileW(target->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            if (kind_ == TargetKind::NamedPipe && policy_.wait) {
                DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
                SetNamedPipeHandleState(file, &mode, nullptr, nullptr);
            }
            fd_ = Adopt(file);
            return fd_ < 0 ? Fail(EMFILE, WriteStep::Open) : WriteResult{};
        }
        const DWORD error = GetLastError();
        if (error != ERROR_PIPE_BUSY) return Fail(ErrnoFromSystemError(error), WriteStep::Open);
        if (!policy_.wait) {
            WaitNamedPipeW(target->c_str(), NMPWAIT_WAIT_FOREVER);
            continue;
        }
        if (!policy_.wait()) return Fail(ECANCELED, WriteStep::Open);
        if (policy_.stallMilliseconds && NowMilliseconds() - start >= policy_.stallMilliseconds) {
            return Fail(ENXIO, WriteStep::Open);
        }
        WaitNamedPipeW(target->c_str(), 20);
    }
}

int SafeFileWriter::WriteWaiting(std::string_view bytes) {
    const HANDLE file = HandleOf(fd_);
    std::int64_t lastProgress = NowMilliseconds();
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = static_cast<DWORD>(std::min(bytes.size(), kChunk));
        if (!WriteFile(file, bytes.data(), size, &written, nullptr)) return LastErrorAsErrno();
        if (written > 0) {
            bytes.remove_prefix(written);
            lastProgress = NowMilliseconds();
            if (policy_.wait && !bytes.empty() && !policy_.wait()) return ECANCELED;
            continue;
        }
        if (kind_ != TargetKind::NamedPipe || !policy_.wait) return EIO;
        // A pipe without blocking that takes nothing now: look again shortly,
        // calling the hook between.
        Sleep(20);
        if (!policy_.wait()) return ECANCELED;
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
    const auto temporary = WideFromUtf8(temporary_);
    const HANDLE source = temporary ? CreateFileW(temporary->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                  nullptr, OPEN_EXISTING, 0, nullptr)
                                    : INVALID_HANDLE_VALUE;
    if (source == INVALID_HANDLE_VALUE) return Fail(LastErrorAsErrno(), WriteStep::Finish);
    const WriteResult opened = OpenInPlace(true, false);
    if (!opened.ok()) {
        CloseHandle(source);
        return Fail(opened.error, WriteStep::Finish);
    }
    static char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source, buffer, sizeof buffer, &got, nullptr)) {
            const int error = LastErrorAsErrno();
            CloseHandle(source);
            return Fail(error, WriteStep::Finish);
        }
        if (got == 0) break;
        if (const int error = WriteAll(fd_, std::string_view(buffer, got))) {
            CloseHandle(source);
            return Fail(error, WriteStep::Write);
        }
    }
    CloseHandle(source);
    const bool flushed = FlushFileBuffers(HandleOf(fd_)) != 0;
    const int flushError = LastErrorAsErrno();
    _close(fd_);
    fd_ = -1;
    if (!flushed) return Fail(flushError, WriteStep::Finish);
    Abandon();  // the temporary file goes
    return {};
}

WriteResult SafeFileWriter::Commit() {
    if (fd_ < 0) return Fail(EBADF, WriteStep::Finish);
    const HANDLE file = HandleOf(fd_);
    // A console or a pipe has nothing to flush to a disk.
    if (!device_ && !FlushFileBuffers(file)) return Fail(LastErrorAsErrno(), WriteStep::Finish);
    const auto target = WideFromUtf8(target_);
    if (!target) return Fail(EINVAL, WriteStep::Finish);
    // No longer hidden: the attributes of the file it replaces, or of a new
    // file.
    if (!inPlace_) {
        const Found old = Look(*target);
        const DWORD attributes = old.error == ERROR_SUCCESS ? old.attributes : 0;
        if (!SetAttributes(file, attributes)) return Fail(LastErrorAsErrno(), WriteStep::Finish);
    }
    if (unnamed_) {
        // Complete and on the disk: from here on a kill may leave it, until
        // it has taken the old file's place.
        if (!MarkForDeletion(file, false)) return Fail(LastErrorAsErrno(), WriteStep::Finish);
        unnamed_ = false;
    }
    _close(fd_);
    fd_ = -1;
    if (inPlace_) return {};

    const auto temporary = WideFromUtf8(temporary_);
    if (!temporary) return Fail(EINVAL, WriteStep::Finish);
    bool refused = false;
    const DWORD error = MoveIntoPlace(*temporary, *target, refused);
    if (refused) return CopyTemporaryInPlace();
    if (error != ERROR_SUCCESS) return Fail(ErrnoFromSystemError(error), WriteStep::Finish);
    {
        const SignalsHeld held;
        ForgetTemporaryFile(record_);
        recorded_ = false;
    }
    temporary_.clear();
    return {};
}
