// Emptying a large project is bound by memory, not by work: every text and list of an object
// lives in a block of its own, each released by a locked decrement of its count that stalls
// until the block's cache line has arrived, and then by the allocator. For 20,000 objects that
// is some 300,000 blocks and 30 ms. The user waits only for the items to leave the model; their
// blocks are given back here, on one worker thread, while the program goes on.
//
// That is safe because nothing else can reach them: their handles are emptied before they
// come here, and what they share with the live model (type texts, view names) is counted
// atomically, as Qt's shared texts and lists and std::shared_ptr are.
#include "model/BackgroundRelease.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
class Releaser {
public:
    ~Releaser() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        // Whatever is still queued is destroyed before the program's globals are.
        if (worker_.joinable()) worker_.join();
    }

    void Add(TReleasedItems items) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(items));
            ++pending_;
            if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        }
        work_.notify_one();
    }

    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
    }

private:
    void run() {
        for (;;) {
            TReleasedItems batch;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                batch = std::move(queue_.front());
                queue_.pop_front();
            }
            release(batch);
            {
                const std::lock_guard lock(mutex_);
                --pending_;
            }
            done_.notify_all();
        }
    }

    // Objects first, in the order they were made, which is mostly the order of their memory.
    static void release(TReleasedItems& batch) {
        try {
            batch.Objects.clear();
            batch.ObjectRows.clear();
            batch.Devices.clear();
            batch.DeviceRows.clear();
            batch.Modules.clear();
            batch.ModuleRows.clear();
        } catch (...) {
            // Destructors of texts and lists do not throw; a thread must not end by one anyway.
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<TReleasedItems> queue_;
    int pending_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

Releaser& releaser() {
    static Releaser instance;
    return instance;
}
}  // namespace

void ReleaseInBackground(TReleasedItems items) {
    releaser().Add(std::move(items));
}

void WaitForReleases() {
    releaser().Wait();
}
