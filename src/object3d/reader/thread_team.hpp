// A team of threads, the caller's among them, that run one task at a time
// on every member and wait for all of them: the steps of a load, each on
// every thread, one after the other. The steps are short (a fraction of a
// millisecond) and follow each other closely, so a member looks for the
// next one (and the caller for the end of one) for a millisecond before it
// sleeps: waking a sleeping thread takes tens of microseconds, and a step's
// slowest member can finish that long after its first.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace glint {

class ThreadTeam {
public:
    // Up to `members` members: the caller and the threads that could start.
    explicit ThreadTeam(unsigned members)
    {
        for (unsigned member = 1; member < members; ++member) {
            try {
                threads_.emplace_back([this, member] { work(member); });
            } catch (const std::exception &) { // no thread, or no memory for one
                break;
            }
        }
    }
    ThreadTeam(const ThreadTeam &) = delete;
    ThreadTeam &operator=(const ThreadTeam &) = delete;
    ~ThreadTeam()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_.store(true, std::memory_order_release);
        }
        start_.notify_all();
        for (std::thread &thread : threads_)
            thread.join();
    }

    unsigned size() const { return static_cast<unsigned>(threads_.size()) + 1; }

    // Runs `task(member)` on every member, the caller as member 0, and
    // returns when all have returned. Allocates nothing.
    template <class Task> void run(const Task &task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            call_ = [](const void *erased, unsigned member) { (*static_cast<const Task *>(erased))(member); };
            running_.store(static_cast<unsigned>(threads_.size()), std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_release);
        }
        start_.notify_all();
        task(0);
        if (spin_until([this] { return running_.load(std::memory_order_acquire) == 0; }))
            return;
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_.load(std::memory_order_acquire) == 0; });
    }

private:
    // Whether `ready()` came true within the spinning time.
    template <class Ready> static bool spin_until(Ready ready)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1000);
        for (unsigned i = 0;; ++i) {
            if (ready())
                return true;
            if (i % 64 == 63 && std::chrono::steady_clock::now() > until)
                return false;
            __builtin_ia32_pause();
        }
    }

    void work(unsigned member)
    {
        uint64_t seen = 0;
        for (;;) {
            const auto next = [&] {
                return stopping_.load(std::memory_order_acquire) || generation_.load(std::memory_order_acquire) != seen;
            };
            if (!spin_until(next)) {
                std::unique_lock<std::mutex> lock(mutex_);
                start_.wait(lock, next);
            }
            if (stopping_.load(std::memory_order_acquire))
                return;
            seen = generation_.load(std::memory_order_acquire);
            call_(task_, member);
            if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.notify_one();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable start_, done_;
    const void *task_ = nullptr;
    void (*call_)(const void *, unsigned) = nullptr;
    std::atomic<uint64_t> generation_{0};
    std::atomic<unsigned> running_{0};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

} // namespace glint
