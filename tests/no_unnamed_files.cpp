// Preloaded into a program under test (LD_PRELOAD), this makes every file
// system look like one that cannot make unnamed files: an open that asks for
// one (O_TMPFILE) fails with EOPNOTSUPP, as it fails on such a file system,
// and every other open goes on as usual. The programs must then keep their
// promises the other way, with a hidden name.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

bool AsksForUnnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || AsksForUnnamed(flags) ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

}  // namespace

extern "C" {

#define ACCOUNTS_REFUSING_OPEN(name)                                          \
    int name(const char* path, int flags, ...) {                              \
        va_list arguments;                                                    \
        va_start(arguments, flags);                                           \
        const mode_t mode = ModeOf(flags, arguments);                         \
        va_end(arguments);                                                    \
        if (AsksForUnnamed(flags)) return errno = EOPNOTSUPP, -1;             \
        static const auto next = Next<int (*)(const char*, int, ...)>(#name); \
        return next(path, flags, mode);                                       \
    }

#define ACCOUNTS_REFUSING_OPENAT(name)                                             \
    int name(int folder, const char* path, int flags, ...) {                       \
        va_list arguments;                                                         \
        va_start(arguments, flags);                                                \
        const mode_t mode = ModeOf(flags, arguments);                              \
        va_end(arguments);                                                         \
        if (AsksForUnnamed(flags)) return errno = EOPNOTSUPP, -1;                  \
        static const auto next = Next<int (*)(int, const char*, int, ...)>(#name); \
        return next(folder, path, flags, mode);                                    \
    }

ACCOUNTS_REFUSING_OPEN(open)
ACCOUNTS_REFUSING_OPEN(open64)
ACCOUNTS_REFUSING_OPENAT(openat)
ACCOUNTS_REFUSING_OPENAT(openat64)
}
