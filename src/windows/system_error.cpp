/*
 * Maps a Windows error code to the errno value the program reports. ErrnoFromSystemError groups
 * codes through one fixed switch, and LastErrorAsErrno applies it to the calling thread's last
 * error, so it must run before another Windows call can overwrite that.
 */
#include "windows/system_error.h"

#include <cerrno>

int ErrnoFromSystemError(DWORD error) {
    switch (error) {
    // Only a zero code maps to 0; every other code yields a nonzero errno.
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
    case ERROR_DELETE_PENDING: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_PIPE_BUSY: return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_OPERATION_ABORTED:
    case ERROR_CANCELLED: return ECANCELED;
    case ERROR_SEM_TIMEOUT:
    // WAIT_TIMEOUT, a wait call's result rather than a last-error code, is accepted here too and
    // also reads as a timeout.
    case WAIT_TIMEOUT: return ETIMEDOUT;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NOT_READY: return ENXIO;
    case ERROR_INVALID_HANDLE: return EBADF;
    // Any unlisted code becomes EIO, so an unknown failure still reports an error rather than
    // success.
    default: return EIO;
    }
}

int LastErrorAsErrno() { return ErrnoFromSystemError(GetLastError()); }
