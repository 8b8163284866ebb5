// Preloaded into a program under test (LD_PRELOAD), this stands for a file
// system that refuses to remove a file: unlink and unlinkat of any name that
// starts with a dot (the hidden new files the programs make beside a target)
// fail with EBUSY; every other removal goes on as usual.

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace {

bool Hidden(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return (slash ? slash[1] : path[0]) == '.';
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int unlink(const char* path) {
    if (Hidden(path)) return errno = EBUSY, -1;
    static const auto next = Next<int (*)(const char*)>("unlink");
    return next(path);
}

int unlinkat(int folder, const char* path, int flags) {
    if (Hidden(path)) return errno = EBUSY, -1;
    static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
    return next(folder, path, flags);
}
}
