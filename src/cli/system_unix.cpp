#include "cli/system.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

static_assert(sizeof(sigset_t) <= 128, "the mask fits where it is kept");

void PrepareSystem() {
    // One heap for every thread: the threads allocate next to nothing, and
    // each heap of its own would take 64 MiB of address space, which a limit
    // on it (ulimit -v, a batch scheduler's) cannot spare for many threads.
    mallopt(M_ARENA_MAX, 1);
    signal(SIGXFSZ, SIG_IGN);  // a file-size limit is an error to report, with the old file kept
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

unsigned ProcessorCount() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

std::optional<std::uint64_t> SystemRandom() {
    std::uint64_t value = 0;
    if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
    return std::nullopt;
}

std::uint64_t MomentAndProcess() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec) +
           (std::uint64_t(getpid()) << 48);
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool IsCharacterDevice(const std::string& path) {
    struct stat file {};
    return stat(path.c_str(), &file) == 0 && S_ISCHR(file.st_mode);
}

int OpenForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); }
