#include "shell/process_start.h"

#include <windows.h>

#include <string>

void TakeWriteFailuresAsErrors() {
    // Windows has no signal for a failed write; what it has is the dialog
    // that asks for a disk to be put into a drive.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void EnterProgramFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return;
    path.resize(path.find_last_of(L"\\/", length) + 1);
    // Nothing of the program uses a relative path; where this fails, carry
    // on where we are.
    SetCurrentDirectoryW(path.c_str());
}
