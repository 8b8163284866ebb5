// What account-generator-cli asks of Windows (cli/system.h).

#include "cli/system.h"

#include <windows.h>

#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>

#include "windows/wide_text.h"

void PrepareSystem() {
    // The bytes as they are, on every standard stream: a "\n" stays one byte.
    for (const int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
    // A failure is reported by the program, never by a dialog box that a
    // script cannot answer.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

unsigned ProcessorCount() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        unsigned count = 0;
        for (; process; process &= process - 1) ++count;
        // A mask covers one group of 64 at most; beyond that, the system's
        // count of the active processors.
        if (count < 64) return count;
    }
    const DWORD active = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return active > 0 ? static_cast<unsigned>(active) : 1;
}

std::optional<std::uint64_t> SystemRandom() {
    std::uint64_t value = 0;
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value, BCRYPT_USE_SYSTEM_PREFERRED_RNG) >=
        0) {
        return value;
    }
    return std::nullopt;
}

std::uint64_t MomentAndProcess() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks * 100 + (static_cast<std::uint64_t>(GetCurrentProcessId()) << 48);
}

bool IsTerminal(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

bool IsCharacterDevice(const std::string& path) {
    const auto wide = WideFromUtf8(path);
    if (!wide) return false;
    const HANDLE file =
        CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool character = GetFileType(file) == FILE_TYPE_CHAR;
    CloseHandle(file);
    return character;
}

int OpenForReading(const std::string& path) {
    const auto wide = WideFromUtf8(path);
    if (!wide) {
        errno = EINVAL;
        return -1;
    }
    const int fd = _wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    return fd;
}
