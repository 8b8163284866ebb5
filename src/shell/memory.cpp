#include "shell/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "shell/fatal_stop.h"
#include "shell/memory_system.h"
#include "shell/message.h"
#include "text/cp936.h"
#include "text/heap.h"

namespace {

constexpr std::size_t kReserveBytes = 8 << 20;
void* g_reserve = nullptr;

// "内存不足：无法分配 N 字节。", or "内存不足。" when the size is not known.
constexpr char kNoRoomFor[] = "内存不足：无法分配 ";
constexpr char kBytes[] = " 字节。";

std::string Report(std::size_t requested) {
    return requested ? kNoRoomFor + std::to_string(requested) + kBytes : "内存不足。";
}

// The report for a signal handler: no allocation, no locale, one write.
void WriteReport(std::size_t requested) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + requested % 10);
        requested /= 10;
    } while (requested);
    char line[160];
    std::size_t length = 0;
    auto add = [&](const char* text, std::size_t size) {
        for (std::size_t i = 0; i < size && length < sizeof line; ++i) line[length++] = text[i];
    };
    add(kRuntimeErrorPrefix, sizeof kRuntimeErrorPrefix - 1);
    add(kNoRoomFor, sizeof kNoRoomFor - 1);
    add(p, static_cast<std::size_t>(end - p));
    add(kBytes, sizeof kBytes - 1);
    add("\n", 1);
    WriteToStandardErrorNow(line, length);
}

// The toolkit's drawing and text code is built without exceptions: where one
// of its allocations fails, it goes on with a null block and crashes. A crash
// that follows a failed allocation is the program running out of memory, and
// ends as that does; any other crash stays a crash, and takes its course when
// this returns.
void OnCrash() {
    RunFatalCleanup();
    const std::size_t requested = LastFailedRequest();
    if (requested && FailureOutstanding()) {
        WriteReport(requested);
        std::_Exit(255);
    }
}

// Where an exception cannot go on: std::terminate. No box can be shown from
// here (the failing code is still on the stack), so standard error it is.
[[noreturn]] void OnTerminate() {
    RunFatalCleanup();
    ReleaseMemoryReserve();
    bool outOfMemory = false;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (...) {
        }
    }
    WriteRuntimeErrorLine(outOfMemory ? Report(LastFailedRequest()) : std::string("程序意外终止。"));
    std::_Exit(255);
}

}  // namespace

void InstallMemoryReserve() {
    if (!g_reserve) {
        g_reserve = std::malloc(kReserveBytes);
        if (g_reserve) std::memset(g_reserve, 0, kReserveBytes);  // make the pages real
    }
    SetOutOfMemoryHandler(&StopForLackOfMemory);
    std::set_terminate(&OnTerminate);
    CatchCrashes(&OnCrash);
}

void ReleaseMemoryReserve() {
    std::free(g_reserve);
    g_reserve = nullptr;
}

void EnsureRoomFor(std::size_t bytes) {
    if (!RoomFor(bytes)) {
        NoteFailedRequest(bytes);
        StopForLackOfMemory(bytes);
    }
}

void StopForLackOfMemory(std::size_t requested) {
    ReleaseMemoryReserve();
    StopWithRuntimeError(TextFromUtf8Lossy(Report(requested)));
}
