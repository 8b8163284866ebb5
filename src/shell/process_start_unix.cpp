#include "shell/process_start.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <string>

void TakeWriteFailuresAsErrors() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

void EnterProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    std::string folder(path, static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return;
    folder.resize(slash ? slash : 1);
    if (chdir(folder.c_str()) != 0) {
        // Nothing of the program uses a relative path; carry on where we are.
    }
}
