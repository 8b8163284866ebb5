#pragma once
// A named pipe with a reader on another thread that does what it is told:
// read everything, read everything once released, quit after 100 bytes, or
// never read at all.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

class PipeReader {
public:
    enum class Manner { ReadAll, ReadAllOnceReleased, QuitAfter100Bytes, NeverRead };

    // Makes the pipe and opens its reading end.
    PipeReader(const std::string& path, Manner manner) {
        mkfifo(path.c_str(), 0600);
        if (manner != Manner::ReadAllOnceReleased) released_ = true;
        thread_ = std::thread([this, path, manner] {
            // Opened without waiting for a writer; poll then waits for the
            // writer's bytes, and a read of 0 means that it has closed.
            const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
            fd_ = fd;
            opened_ = true;
            while (!released_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            char buffer[1 << 16];
            std::size_t limit = manner == Manner::QuitAfter100Bytes ? 100 : sizeof buffer;
            while (manner != Manner::NeverRead) {
                // Linux reports neither data nor a hang-up before the first
                // writer comes, so a read only follows one of them.
                pollfd ready{fd, POLLIN, 0};
                if (poll(&ready, 1, 100) <= 0) {
                    if (stop_) break;
                    continue;
                }
                const ssize_t n = read(fd, buffer, std::min(limit, sizeof buffer));
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (n <= 0) break;
                count_ += static_cast<std::uint64_t>(n);
                tail_.append(buffer, static_cast<std::size_t>(n));
                if (tail_.size() > 64) tail_.erase(0, tail_.size() - 64);
                if (manner == Manner::QuitAfter100Bytes && (limit -= static_cast<std::size_t>(n)) == 0) break;
            }
            while (manner == Manner::NeverRead && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            close(fd);
        });
        while (!opened_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PipeReader() { Join(); }
    // Lets a ReadAllOnceReleased reader start reading.
    void Release() { released_ = true; }
    // Bytes written into the pipe and not read yet.
    int Unread() const {
        int bytes = 0;
        return fd_ >= 0 && ioctl(fd_, FIONREAD, &bytes) == 0 ? bytes : 0;
    }
    void Join() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::uint64_t count() const { return count_; }
    const std::string& tail() const { return tail_; }

private:
    std::thread thread_;
    std::atomic<bool> opened_{false}, stop_{false}, released_{false};
    std::atomic<int> fd_{-1};
    std::uint64_t count_ = 0;
    std::string tail_;
};
