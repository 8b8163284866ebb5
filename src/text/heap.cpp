/*
 * Wraps malloc, realloc and free so that a failed request goes to the handler in g_handler. That
 * handler starts as Abort, and passing null to SetOutOfMemoryHandler puts Abort back.
 */
#include "text/heap.h"

#include <cstdlib>

namespace {

[[noreturn]] void Abort(std::size_t) { std::abort(); }

OutOfMemoryHandler g_handler = &Abort;

}  // namespace

void SetOutOfMemoryHandler(OutOfMemoryHandler handler) { g_handler = handler ? handler : &Abort; }

void ReportOutOfMemory(std::size_t requested) {
    g_handler(requested);
    // A handler must not return; if one does, end here all the same.
    Abort(requested);
}

void* AllocateBlock(std::size_t size) {
    // At least one byte is asked for, because malloc(0) may return null, and that would be taken
    // for exhausted memory.
    void* block = std::malloc(size ? size : 1);
    if (!block) ReportOutOfMemory(size);
    return block;
}

void* ResizeBlock(void* block, std::size_t size) {
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown) ReportOutOfMemory(size);
    return grown;
}

void ReleaseBlock(void* block) { std::free(block); }
