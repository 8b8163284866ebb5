#pragma once
// The program reports failures by errno values, on Windows as on Linux, so
// that one set of messages explains them: a Windows error code (GetLastError)
// is given the errno value that means the same to the user.

#include <windows.h>

int ErrnoFromSystemError(DWORD error);
// ErrnoFromSystemError(GetLastError()).
int LastErrorAsErrno();
