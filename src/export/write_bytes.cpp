/*
 * Writes a list of byte blocks to one file through SafeFileWriter, and returns the first failing
 * step's result.
 */
#include "export/write_bytes.h"

#include <cerrno>

#include "text/cp936.h"

WriteResult WriteBytesToFile(const Text& path, std::initializer_list<const Bytes*> data, WaitPolicy policy) {
    WriteResult result;
    if (path.empty()) {
        result.error = ENOENT;
        result.step = WriteStep::Open;
        return result;
    }
    SafeFileWriter writer(policy);
    if (WriteResult opened = writer.Open(Cp936ToUtf8(path.view())); !opened.ok()) return opened;
    for (const Bytes* bytes : data) {
        // Null and empty blocks are skipped, so they never reach the writer.
        if (!bytes || bytes->count() <= 0) continue;
        if (WriteResult written = writer.Write(bytes->view()); !written.ok()) return written;
    }
    // Only Commit's result can report success.
    return writer.Commit();
}
