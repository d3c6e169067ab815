#pragma once
// The output of the batch commands: blocks of lines written on a thread of
// their own to standard output (or to any stream), the buffers they leave
// for the next ones, and a failure to write kept with its reason.
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tavorin::cli {

// Buffers of output already written, kept for the next files: thousands of
// small files then neither allocate nor fault in fresh pages for their lines.
class SpareBuffers {
public:
    explicit SpareBuffers(std::size_t most) : most_(most) {}

    // An empty buffer, with the room of one written before when there is one.
    std::string Take()
    {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return std::string();
        std::string buffer = std::move(spare_.back());
        spare_.pop_back();
        buffer.clear();
        return buffer;
    }
    void Give(std::string&& buffer)
    {
        // A buffer grown for an exceptional file is not worth keeping.
        if (buffer.capacity() > kMostKept) return;
        std::lock_guard lock(mutex_);
        if (spare_.size() < most_) spare_.push_back(std::move(buffer));
    }

private:
    static constexpr std::size_t kMostKept = 1 << 20;
    const std::size_t most_;
    std::mutex mutex_;
    std::vector<std::string> spare_;
};

// Writes blocks of output on a thread of its own, in the order handed over,
// so that the scan goes on while a slow reader of the pipe catches up. Up to
// sixteen blocks wait (a few megabytes): a reader the system holds back a
// while then stalls no worker. Their buffers go to spares for the next ones.
//
// Every block is copied out by write(), never handed over by reference
// (vmsplice): a reader that splices or tees the pipe onward keeps the very
// pages long after it has read past them, and a buffer written again for the
// next file would change what it has. The copy costs a few milliseconds for
// tens of megabytes.
//
// The first failure (a full disk, a reader gone, a closed output) is kept
// with its reason; what comes after it is dropped.
class BlockWriter {
public:
    // fd: the descriptor behind out (standard output), written to directly
    // so that a failure keeps its reason; -1 to write to out as a stream.
    BlockWriter(std::ostream& out, std::shared_ptr<SpareBuffers> spares, int fd = -1)
        : out_(out), spares_(std::move(spares)), fd_(fd), thread_([this] { Run(); })
    {
        if (fd_ >= 0) out_.flush();  // nothing of out after our own bytes
    }
    ~BlockWriter()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void Write(std::string&& block)
    {
        if (block.empty()) return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < kMostWaiting; });
        if (!failure_.empty()) return;
        queue_.push_back(std::move(block));
        changed_.notify_all();
    }
    std::string Spare() { return spares_->Take(); }
    // Returns once everything handed over is in the stream, so that what
    // goes to the error stream next comes after it.
    void Drain()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
        if (fd_ < 0) out_.flush();
    }
    // The output cannot take more: why, in the program's words; empty while
    // every block went out.
    std::string Failure()
    {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    bool Failed() { return !Failure().empty(); }

    // The reason standard output cannot be written to, as Failure words it.
    static std::string FailureOf(int err)
    {
        return "標準出力に書き込めません (" + std::generic_category().message(err) + ")";
    }

private:
    static constexpr std::size_t kMostWaiting = 16;

    void Run()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return done_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::string block = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            const int err = Put(block);
            spares_->Give(std::move(block));
            lock.lock();
            if (err != 0 && failure_.empty()) {
                failure_ = FailureOf(err);
                queue_.clear();
            }
            writing_ = false;
            changed_.notify_all();
        }
    }

    // 0 when all of block went out, else the reason it did not.
    int Put(const std::string& block)
    {
        if (fd_ < 0) {
            out_.write(block.data(), static_cast<std::streamsize>(block.size()));
            return out_ ? 0 : EIO;
        }
        const char* p = block.data();
        std::size_t left = block.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        return 0;
    }

    std::ostream& out_;
    std::shared_ptr<SpareBuffers> spares_;
    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::string failure_;
    bool writing_ = false;
    bool done_ = false;
    std::thread thread_;  // last: it starts on the members above
};

// A pipe on fd then holds 1 MB (as much as an unprivileged process may make
// it) instead of 64 KB, so that a block written waits less for the reader's
// turns.
void WidenPipe(int fd);

constexpr int kClosedOutput = -2;

// Standard output's descriptor when out is it (a pipe on it widened), else
// -1; kClosedOutput when it is closed (">&-"), which is refused before any file is
// opened: a file opened next would take its number and get the lines.
int OutputFd(std::ostream& out);

}  // namespace tavorin::cli
