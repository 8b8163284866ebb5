/*
 * Draws a text progress bar on standard error for Progress. Update reaches Draw only when shown_,
 * which the constructor sets only for a positive total. Draw limits how often it writes, and the
 * destructor blanks the line if anything was drawn.
 */
#include "cli/progress.h"

#include <cstdio>

Progress::Progress(bool shown, std::int64_t total)
    : shown_(shown && total > 0), total_(total), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
    if (drawn_) std::fprintf(stderr, "\r%70s\r", "");
}

void Progress::Draw(std::int64_t done) {
    const auto now = std::chrono::steady_clock::now();
    // Nothing appears for the first 500 ms, so short runs never show a bar. After that, it redraws
    // at most every 100 ms.
    if (!drawn_ && now - start_ < std::chrono::milliseconds(500)) return;
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    drawn_ = true;
    last_ = now;
    const int width = 30;
    // Example: done 500 of total_ 2000 gives filled 7 and 25%. Because total_ > 0 whenever Draw
    // runs, the division is safe.
    const int filled = static_cast<int>(width * done / total_);
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%% %lld/%lld", filled, "##############################", width - filled,
                 "..............................", static_cast<int>(100 * done / total_), static_cast<long long>(done),
                 static_cast<long long>(total_));
    std::fflush(stderr);
}
