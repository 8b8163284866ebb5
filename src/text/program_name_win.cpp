// The program's name on Windows: its file's name without the folder and
// without ".exe", read once (the out-of-memory report must not allocate).

#include <windows.h>

#include "text/program_name.h"

const char* ProgramShortName() {
    static char name[MAX_PATH] = "";
    if (!name[0]) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        const char* start = path;
        for (DWORD i = 0; i < length && i < MAX_PATH; ++i) {
            if (path[i] == '\\' || path[i] == '/') start = path + i + 1;
        }
        lstrcpynA(name, start, MAX_PATH);
        const int size = lstrlenA(name);
        if (size > 4 && lstrcmpiA(name + size - 4, ".exe") == 0) name[size - 4] = '\0';
        if (!name[0]) lstrcpynA(name, "account-generator", MAX_PATH);
    }
    return name;
}
