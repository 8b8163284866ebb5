#pragma once
// Lines made on several threads and written in their order by the calling
// thread: what `--jobs` runs on.
//
// The lines are cut into blocks of equal length, dealt to the threads in
// turn (block b to thread b mod n), and each thread fills a couple of buffers
// of its own ahead of the writer. So the bytes are those of one thread making
// every line in order, memory is a few buffers a thread whatever the count,
// and a failed write stops every thread before the call returns.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

struct ParallelLines {
    std::uint64_t count = 0;    // lines to make
    std::size_t lineBytes = 1;  // every line has this length, at most kBlockBytes
    // Fills `into` with lines [first, first + lines), on a worker thread.
    std::function<void(std::uint64_t first, std::uint64_t lines, char* into)> make;
    // Takes the next bytes, on the calling thread; an errno value stops the run.
    std::function<int(std::string_view bytes)> write;
    // Told how many lines are written so far, on the calling thread.
    std::function<void(std::uint64_t done)> progress;
};

// About this many bytes a block.
inline constexpr std::size_t kBlockBytes = 512 * 1024;
// Blocks a thread may have made ahead of the writer.
inline constexpr int kBlocksAhead = 2;

// Runs `job` on up to `threads` threads (fewer when there are fewer blocks or
// the system will not start more; with none, on the calling thread). Returns
// 0 or the first error that `write` gave.
int MakeInParallel(const ParallelLines& job, unsigned threads);
