#pragma once
// A progress bar on standard error, for a run that takes more than a moment:
// shown when standard error is a terminal and the lines go elsewhere.

#include <chrono>
#include <cstdint>

#include "cli/engine/line_buffer.h"

class Progress final : public MadeLines {
public:
    Progress(bool shown, std::int64_t total);
    ~Progress();  // clears the bar
    // Looks at the clock on every call: for calls a buffer apart.
    void Update(std::int64_t done) override {
        if (shown_) Draw(done);
    }

private:
    void Draw(std::int64_t done);

    bool shown_;
    bool drawn_ = false;
    std::int64_t total_;
    std::chrono::steady_clock::time_point start_, last_;
};
