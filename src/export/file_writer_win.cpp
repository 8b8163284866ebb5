// What the file writer asks of Windows (file_writer_system.h): a read-only
// file refused as Windows refuses it; the replacement made hidden beside the
// target (".name.XXXXXX") and marked for deletion until it is complete, so
// that not even a killed process leaves it behind; ReplaceFileW into place,
// which keeps the old file's access control list, attributes, alternate data
// streams and creation time (MoveFileExW where no file is); a console or a
// named pipe opened as it is. Everything goes in binary: "\r\n" stays two
// bytes.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "export/file_writer_system.h"
#include "windows/system_error.h"
#include "windows/wide_text.h"

namespace {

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

// The UTF-16 form of a path the writer holds; every path it holds came from
// UTF-8 that converted, so this does not fail.
std::wstring Wide(const std::string& path) { return WideFromUtf8(path).value_or(std::wstring()); }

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
// itself as fits (255 UTF-16 units in all), never cutting a surrogate pair.
std::wstring TemporaryPattern(const std::wstring& target) {
    std::wstring name = NameOf(target);
    const std::size_t room = 255 - std::wcslen(L"..XXXXXX");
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

// Marks or unmarks an open file for deletion when its last handle closes:
// however the process ends, a marked file goes with it.
bool MarkForDeletion(HANDLE file, bool mark) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = mark ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A descriptor for `file`, which then belongs to it: 0, or EMFILE (and
// `file` closed) where none can be had.
int Adopt(HANDLE file, int& fd) {
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (fd >= 0) return 0;
    CloseHandle(file);
    return EMFILE;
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

// What a file made new gets: where it must stay private, an access list of
// its owner's alone, inherited from nothing; otherwise the folder's.
class NewFileSecurity {
public:
    explicit NewFileSecurity(bool ownerOnly) {
        if (ownerOnly && ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                              &descriptor_, nullptr)) {
            attributes_.nLength = sizeof attributes_;
            attributes_.lpSecurityDescriptor = descriptor_;
        }
    }
    ~NewFileSecurity() { LocalFree(descriptor_); }
    NewFileSecurity(const NewFileSecurity&) = delete;
    NewFileSecurity& operator=(const NewFileSecurity&) = delete;
    // Null where the folder's rules apply; also where a private one could
    // not be made (Failed() then says so).
    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }
    bool Failed(bool ownerOnly) const { return ownerOnly && !descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

bool IsNoWaitPipe(HANDLE file) {
    DWORD state = 0;
    return GetFileType(file) == FILE_TYPE_PIPE &&
           GetNamedPipeHandleStateW(file, &state, nullptr, nullptr, nullptr, nullptr, 0) && (state & PIPE_NOWAIT);
}

}  // namespace

namespace file_system {

int Examine(const std::string& path, Target& target) {
    const auto wide = WideFromUtf8(path);
    if (!wide) return EINVAL;
    const std::wstring full = FullPath(*wide);
    target.path = Utf8FromWide(full);
    const Found found = Look(full);
    target.exists = found.error == ERROR_SUCCESS;
    if (!target.exists) {
        if (found.error == ERROR_FILE_NOT_FOUND) return 0;
        // A console cannot be looked at that way, but may be written.
        if (found.error != ERROR_INVALID_HANDLE && found.error != ERROR_INVALID_PARAMETER) {
            return ErrnoFromSystemError(found.error);
        }
        target.exists = true;
        target.kind = TargetKind::Device;
        return 0;
    }
    if (found.type != FILE_TYPE_DISK) {
        target.kind = found.type == FILE_TYPE_PIPE ? TargetKind::NamedPipe : TargetKind::Device;
        return 0;
    }
    target.folder = found.attributes & FILE_ATTRIBUTE_DIRECTORY;
    // A read-only file stays as it is, as Windows keeps it.
    if (found.attributes & FILE_ATTRIBUTE_READONLY) target.writeRefused = EACCES;
    target.replaceable = found.links == 1;
    return 0;
}

bool FolderIsMissing(const std::string& path) {
    if (GetFileAttributesW(FolderOf(Wide(path)).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int MakeTemporary(const Target& target, Temporary& temporary, int& fd) {
    // Hidden, and marked for deletion until it is complete.
    static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring pattern = TemporaryPattern(Wide(target.path));
    const std::size_t at = pattern.size() - 6;
    // The replacement of an existing file takes its access list from it
    // (ReplaceFileW); a new one has its own.
    NewFileSecurity security(target.ownerOnly && !target.exists);
    if (security.Failed(target.ownerOnly && !target.exists)) return LastErrorAsErrno();
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS); ++attempt) {
        std::uint64_t bits = RandomBits();
        for (int k = 0; k < 6; ++k, bits /= 36) pattern[at + k] = kLetters[bits % 36];
        const HANDLE file =
            CreateFileW(pattern.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                        security.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            continue;
        }
        temporary.vanishes = MarkForDeletion(file, true);
        if (const int adopted = Adopt(file, fd)) {
            if (!temporary.vanishes) DeleteFileW(pattern.c_str());
            return adopted;
        }
        temporary.name = Utf8FromWide(pattern);
        return 0;
    }
    return ErrnoFromSystemError(error);
}

// Windows gives a replacement what the old file has itself (ReplaceFileW).
bool LooksLikeTarget(int, const Target&) { return true; }

int MakeWhole(int fd, const Target& target, Temporary& temporary, bool& placed) {
    placed = false;
    const HANDLE file = HandleOf(fd);
    // No longer hidden: the attributes of the file it replaces, or of a new
    // file.
    const Found old = Look(Wide(target.path));
    FILE_BASIC_INFO basic{};  // zero times: left as they are
    basic.FileAttributes = old.error == ERROR_SUCCESS && old.attributes ? old.attributes : FILE_ATTRIBUTE_ARCHIVE;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) return LastErrorAsErrno();
    if (temporary.vanishes) {
        if (!MarkForDeletion(file, false)) return LastErrorAsErrno();
        temporary.vanishes = false;
    }
    return 0;
}

int MoveIntoPlace(const std::string& temporaryPath, const Target& target, bool& refused) {
    // Where no file is (or the old one went meanwhile) it takes the name;
    // where one is, it takes the old one's place.
    refused = false;
    const std::wstring temporary = Wide(temporaryPath), path = Wide(target.path);
    if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return LastErrorAsErrno();
    DWORD error = ReplaceableError(path);
    if (error == ERROR_FILE_NOT_FOUND) {
        return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : LastErrorAsErrno();
    }
    if (error == ERROR_SUCCESS) {
        if (ReplaceFileW(path.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) return 0;
        error = GetLastError();
    }
    // Another program holds the old file open without letting it be
    // deleted, but may let it be written.
    refused = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
              error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_LOCK_VIOLATION ||
              error == ERROR_USER_MAPPED_FILE || error == ERROR_NOT_SAME_DEVICE;
    return ErrnoFromSystemError(error);
}

int GiveUp(int fd, const std::string& temporary) {
    if (fd >= 0) {
        const HANDLE file = HandleOf(fd);
        FILE_END_OF_FILE_INFO end{};
        SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
        if (MarkForDeletion(file, true)) return 0;  // gone when it is closed
    }
    return DeleteFileW(Wide(temporary).c_str()) ? 0 : LastErrorAsErrno();
}

int OpenInPlace(const Target& target, bool, int& fd) {
    // An existing file keeps its access list; one made here may need its own.
    NewFileSecurity security(target.ownerOnly);
    if (security.Failed(target.ownerOnly)) return LastErrorAsErrno();
    const HANDLE file = CreateFileW(Wide(target.path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    security.Attributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrorAsErrno();
    if (!SetEndOfFile(file)) {
        const int error = LastErrorAsErrno();
        CloseHandle(file);
        return error;
    }
    return Adopt(file, fd);
}

int OpenDevice(const Target& target, bool waiting, int& fd) {
    const std::wstring path = Wide(target.path);
    for (;;) {
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            if (target.kind == TargetKind::NamedPipe && waiting) {
                DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
                SetNamedPipeHandleState(file, &mode, nullptr, nullptr);
            }
            return Adopt(file, fd);
        }
        // Every instance of the named pipe is taken.
        if (GetLastError() != ERROR_PIPE_BUSY) return LastErrorAsErrno();
        if (waiting) return EAGAIN;
        WaitNamedPipeW(path.c_str(), NMPWAIT_WAIT_FOREVER);
    }
}

void WaitForDevice(const Target& target, int fd, int milliseconds) {
    const DWORD wait = milliseconds < 0 ? 20 : static_cast<DWORD>(milliseconds);
    if (fd < 0 && target.kind == TargetKind::NamedPipe) {
        WaitNamedPipeW(Wide(target.path).c_str(), wait);
        return;
    }
    Sleep(wait);
}

int WriteSome(int fd, std::string_view bytes, std::size_t& written) {
    const HANDLE file = HandleOf(fd);
    if (file == INVALID_HANDLE_VALUE) return EBADF;
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr)) return LastErrorAsErrno();
    written = wrote;
    // A pipe opened without blocking that takes nothing now.
    return wrote == 0 && !bytes.empty() && IsNoWaitPipe(file) ? EAGAIN : 0;
}

int Flush(int fd) { return FlushFileBuffers(HandleOf(fd)) ? 0 : LastErrorAsErrno(); }

int Close(int fd) { return _close(fd) == 0 ? 0 : errno; }

int OpenToRead(const std::string& path, int& fd) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrorAsErrno();
    return Adopt(file, fd);
}

int ReadSome(int fd, char* buffer, std::size_t size, std::size_t& got) {
    DWORD read = 0;
    if (!ReadFile(HandleOf(fd), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &read, nullptr)) {
        return LastErrorAsErrno();
    }
    got = read;
    return 0;
}

// MoveFileExW and ReplaceFileW write through: the name is durable already.
void SyncFolder(const Target&) {}

bool IsTerminal(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(HandleOf(fd), &mode) != 0;
}

}  // namespace file_system
