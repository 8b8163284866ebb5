/*
 * Runs a ParallelLines job: MakeInParallel sizes the blocks, gives each worker kBlocksAhead
 * buffers, starts the workers, then as the writer waits for each block in order and passes it to
 * write. Writer and workers share one mutex and two condition variables: madeOne wakes the writer
 * when a worker's made count rises, and writtenOne wakes workers when a buffer is freed, when
 * started is set or when stop is set. The writer finds block b at worker b mod n, as that worker's
 * (b / n)-th block. Workers wait for started because n is known only once every thread has been
 * tried.
 */
#include "cli/parallel_lines.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// What the writer and the workers share. Worker w makes blocks w, w + n,
// w + 2n, ...; its k-th block goes into its buffer k mod kBlocksAhead.
struct Shared {
    const ParallelLines& job;
    std::uint64_t linesPerBlock;
    std::uint64_t blocks;
    unsigned workers = 0;  // fixed before any worker starts making

    std::mutex mutex;
    std::condition_variable madeOne;     // a worker filled a buffer
    std::condition_variable writtenOne;  // the writer emptied one, or it stops
    bool started = false;
    bool stop = false;

    struct Worker {
        std::unique_ptr<char[]> buffers[kBlocksAhead];
        std::uint64_t made = 0;     // blocks filled so far
        std::uint64_t written = 0;  // of those, written
        pthread_t thread{};
    };
    std::vector<Worker> slots;

    Shared(const ParallelLines& j, std::uint64_t perBlock)
        : job(j), linesPerBlock(perBlock), blocks((j.count + perBlock - 1) / perBlock) {}

    std::uint64_t LinesOf(std::uint64_t block) const {
        const std::uint64_t first = block * linesPerBlock;
        return job.count - first < linesPerBlock ? job.count - first : linesPerBlock;
    }
};

struct WorkerStart {
    Shared* shared;
    unsigned index;
};

void* RunWorker(void* argument) {
    // Each thread gets its own heap copy from StartWorkers, so it copies the record and frees it
    // here.
    const WorkerStart start = *static_cast<WorkerStart*>(argument);
    delete static_cast<WorkerStart*>(argument);
    Shared& shared = *start.shared;
    Shared::Worker& me = shared.slots[start.index];
    {
        std::unique_lock<std::mutex> lock(shared.mutex);
        // Until started is set, shared.workers, the stride below, may not yet hold the number of
        // threads that actually started.
        shared.writtenOne.wait(lock, [&] { return shared.started || shared.stop; });
    }
    for (std::uint64_t k = 0;; ++k) {
        const std::uint64_t block = start.index + k * shared.workers;
        if (block >= shared.blocks) break;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            // made - written is the number of this worker's buffers still holding unwritten
            // blocks; at kBlocksAhead all are taken.
            shared.writtenOne.wait(lock, [&] { return shared.stop || me.made - me.written < kBlocksAhead; });
            if (shared.stop) break;
        }
        // Made outside the lock; buffer k mod kBlocksAhead is free because the block that used it
        // before has been written.
        shared.job.make(block * shared.linesPerBlock, shared.LinesOf(block), me.buffers[k % kBlocksAhead].get());
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            ++me.made;
        }
        shared.madeOne.notify_one();
    }
    return nullptr;
}

// Starts up to `wanted` workers with every signal blocked, so that signals
// reach the writer's thread and its handlers; small stacks, as they need
// little. Returns how many started.
unsigned StartWorkers(Shared& shared, unsigned wanted) {
    sigset_t all, before;
    sigfillset(&all);
    // A new thread takes the mask of the thread that creates it, so blocking everything around
    // pthread_create gives every worker a fully blocked mask; the old mask is restored after.
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    unsigned started = 0;
    for (; started < wanted; ++started) {
        auto* start = new WorkerStart{&shared, started};
        // When a thread cannot be made, fewer workers run, and the slots past started stay unused.
        if (pthread_create(&shared.slots[started].thread, &attributes, &RunWorker, start) != 0) {
            delete start;
            break;
        }
    }
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

// Without any worker: make and write each block in turn.
int MakeHere(Shared& shared) {
    // One buffer is enough here, since each block is written right after it is made.
    std::unique_ptr<char[]> buffer(new char[shared.linesPerBlock * shared.job.lineBytes]);
    for (std::uint64_t block = 0; block < shared.blocks; ++block) {
        const std::uint64_t lines = shared.LinesOf(block);
        shared.job.make(block * shared.linesPerBlock, lines, buffer.get());
        if (const int error = shared.job.write(std::string_view(buffer.get(), lines * shared.job.lineBytes)))
            return error;
        if (shared.job.progress) shared.job.progress(block * shared.linesPerBlock + lines);
    }
    return 0;
}

}  // namespace

int MakeInParallel(const ParallelLines& job, unsigned threads) {
    if (job.count == 0) return 0;
    // A 64-byte line gives 8192 lines a block; a line of kBlockBytes or more gives one line a
    // block.
    const std::uint64_t perBlock = job.lineBytes < kBlockBytes ? kBlockBytes / job.lineBytes : 1;
    Shared shared(job, perBlock);
    // No more threads than blocks, so each worker has at least one block.
    const std::uint64_t wanted = threads < shared.blocks ? threads : shared.blocks;
    shared.slots.resize(static_cast<std::size_t>(wanted));
    for (Shared::Worker& worker : shared.slots) {
        for (auto& buffer : worker.buffers) buffer.reset(new char[perBlock * job.lineBytes]);
    }
    const unsigned started = StartWorkers(shared, static_cast<unsigned>(wanted));
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.workers = started;
        shared.started = true;
    }
    shared.writtenOne.notify_all();
    // No thread could be made, so the calling thread does all the work.
    if (started == 0) return MakeHere(shared);

    int error = 0;
    for (std::uint64_t block = 0; block < shared.blocks && !error; ++block) {
        Shared::Worker& worker = shared.slots[block % started];
        // Block 7 with 3 workers is worker 1's block k = 2, in its buffer 0.
        const std::uint64_t k = block / started;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            // made > k means this worker has filled its k-th block.
            shared.madeOne.wait(lock, [&] { return worker.made > k; });
        }
        const std::uint64_t lines = shared.LinesOf(block);
        // A nonzero error ends the loop; stop below then frees any worker waiting for a buffer.
        error = job.write(std::string_view(worker.buffers[k % kBlocksAhead].get(), lines * job.lineBytes));
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            ++worker.written;
        }
        shared.writtenOne.notify_all();
        if (job.progress) job.progress(block * perBlock + lines);
    }
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        // Set under the lock so a worker testing its wait condition cannot miss it.
        shared.stop = true;
    }
    shared.writtenOne.notify_all();
    // Every worker is joined before returning, as they use shared and its buffers, which live in
    // this call.
    for (unsigned w = 0; w < started; ++w) pthread_join(shared.slots[w].thread, nullptr);
    return error;
}
