#include "export/temporary_files.h"

#include <atomic>
#include <mutex>

#include "export/cleanup_held.h"

namespace {

// The records, newest first. A record is complete before it is linked in, and
// every change is one store, so a handler reading the list midway through a
// change still sees a sound list. The lock keeps two threads from changing it
// at once; the handler never takes it.
std::atomic<TemporaryFileRecord*> g_records{nullptr};
std::mutex g_changing;

}  // namespace

void RecordTemporaryFile(TemporaryFileRecord& record, const char* path) {
    const CleanUpHeld held;
    const std::lock_guard<std::mutex> lock(g_changing);
    record.path = path;
    record.next = g_records.load();
    g_records.store(&record);
}

void ForgetTemporaryFile(TemporaryFileRecord& record) {
    const CleanUpHeld held;
    const std::lock_guard<std::mutex> lock(g_changing);
    TemporaryFileRecord* at = g_records.load();
    if (at == &record) {
        g_records.store(record.next.load());
        return;
    }
    for (; at; at = at->next.load()) {
        if (at->next.load() == &record) {
            at->next.store(record.next.load());
            return;
        }
    }
}

void RemoveTemporaryFiles() {
    for (const TemporaryFileRecord* at = g_records.load(); at; at = at->next.load()) RemoveFileInHandler(at->path);
}
