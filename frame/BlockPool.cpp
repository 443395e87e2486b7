// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/BlockPool.h"

#include "frame/ThreadBudget.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <system_error>

namespace imbrica {

namespace {

// Set on the pool's workers, and on a calling thread while it runs blocks: a run started there
// goes on serially instead of waiting for threads that are busy with the run it is part of.
thread_local bool t_insideRun = false;

constexpr int64_t kDefaultGrain = 64 * 1024;
std::atomic<int64_t> g_grain{kDefaultGrain};

}  // namespace

struct CBlockPool::Job {
    int64_t blockCount = 0;
    const std::function<void(int64_t, int)>* work = nullptr;
    std::atomic<int64_t> next{0};                      // the next block to hand out
    std::unique_ptr<std::atomic<uint8_t>[]> finished;  // per block, set when it is done
    std::atomic<uint64_t> finishedCount{0};            // the calling thread waits on it
    // The first exception a block threw, on whichever thread; once it is set the blocks left
    // are passed over, and the calling thread throws it when every thread has left the job.
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::exception_ptr error;

    // Runs block j on `thread`, keeping what it throws instead of letting it leave the thread.
    void RunBlock(int64_t j, int thread) {
        if (failed.load(std::memory_order_relaxed)) {
            return;
        }
        try {
            (*work)(j, thread);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error) {
                error = std::current_exception();
            }
            failed.store(true, std::memory_order_relaxed);
        }
    }
};

CBlockPool::~CBlockPool() {
    StopWorkers();
}

void CBlockPool::SetThreadCount(int count) {
    std::lock_guard<std::mutex> lock(m_runMutex);
    m_nRequestedThreads = std::max(0, count);
}

int CBlockPool::ThreadCount() const {
    const int requested = m_nRequestedThreads;
    return requested > 0 ? requested : CoreBudget();
}

void CBlockPool::StartWorkers(int workerCount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = false;
    for (int i = 0; i < workerCount; ++i) {
        // Where the system cannot give another thread (its stack does not fit, or a process
        // limit), the run goes on with the threads it has: the results are the same.
        try {
            const int thread = int(m_workers.size()) + 1;
            m_workers.emplace_back(
                [this, thread, seen = m_nGeneration] { WorkerLoop(thread, seen); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

void CBlockPool::StopWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

void CBlockPool::WorkerLoop(int thread, uint64_t seenGeneration) {
    t_insideRun = true;
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_bStop || m_nGeneration != seenGeneration; });
            if (m_bStop) {
                return;
            }
            seenGeneration = m_nGeneration;
            job = m_pJob;
        }
        Work(*job, thread);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_nActive == 0) {
            m_idle.notify_all();
        }
    }
}

void CBlockPool::Work(Job& job, int thread) {
    for (;;) {
        const int64_t j = job.next.fetch_add(1, std::memory_order_relaxed);
        if (j >= job.blockCount) {
            return;
        }
        job.RunBlock(j, thread);
        job.finished[j].store(1, std::memory_order_release);
        job.finishedCount.fetch_add(1, std::memory_order_release);
        job.finishedCount.notify_one();
    }
}

bool CBlockPool::UseWorkers(int64_t blockCount, std::unique_lock<std::mutex>& runLock) {
    if (blockCount <= 1 || t_insideRun) {
        return false;
    }
    const int threads = ThreadCount();
    if (threads <= 1) {
        return false;
    }
    // A second caller (another thread of the program) does its run alone rather than wait.
    runLock = std::unique_lock<std::mutex>(m_runMutex, std::try_to_lock);
    if (!runLock.owns_lock()) {
        return false;
    }
    if (int(m_workers.size()) != threads - 1) {
        StopWorkers();
        StartWorkers(threads - 1);
    }
    return !m_workers.empty();
}

void CBlockPool::RunJob(Job& job, const std::function<void()>& finished,
                        const std::function<bool()>& allFinished) {
    job.finished = std::make_unique<std::atomic<uint8_t>[]>(size_t(job.blockCount));
    for (int64_t j = 0; j < job.blockCount; ++j) {
        job.finished[j].store(0, std::memory_order_relaxed);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pJob = &job;
        m_nActive = int(m_workers.size());
        ++m_nGeneration;
    }
    m_wake.notify_all();
    t_insideRun = true;
    for (;;) {
        const int64_t j = job.next.fetch_add(1, std::memory_order_relaxed);
        if (j >= job.blockCount) {
            break;
        }
        job.RunBlock(j, 0);
        job.finished[j].store(1, std::memory_order_release);
        job.finishedCount.fetch_add(1, std::memory_order_release);
        finished();
    }
    t_insideRun = false;
    for (;;) {
        const uint64_t seen = job.finishedCount.load(std::memory_order_acquire);
        finished();
        if (allFinished()) {
            break;
        }
        job.finishedCount.wait(seen, std::memory_order_acquire);
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [&] { return m_nActive == 0; });
        m_pJob = nullptr;
    }
    if (job.error) {
        std::rethrow_exception(job.error);
    }
}

void CBlockPool::Run(int64_t blockCount, const std::function<void(int64_t)>& work,
                     const std::function<void(int64_t)>& blockDone) {
    std::unique_lock<std::mutex> runLock;
    if (!UseWorkers(blockCount, runLock)) {
        for (int64_t j = 0; j < blockCount; ++j) {
            work(j);
            blockDone(j);
        }
        return;
    }
    const std::function<void(int64_t, int)> anyThread = [&work](int64_t j, int) { work(j); };
    Job job;
    job.blockCount = blockCount;
    job.work = &anyThread;
    // Between its blocks, and once they run out, the calling thread reports every block
    // finished so far, in order.
    int64_t reported = 0;
    std::exception_ptr error;
    const std::function<void()> reportFinished = [&] {
        while (reported < blockCount && job.finished[reported].load(std::memory_order_acquire)) {
            if (!error && !job.failed.load(std::memory_order_relaxed)) {
                try {
                    blockDone(reported);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            ++reported;
        }
    };
    RunJob(job, reportFinished, [&] { return reported == blockCount; });
    if (error) {
        std::rethrow_exception(error);
    }
}

void CBlockPool::ForEach(int64_t blockCount, const std::function<void(int64_t, int)>& work) {
    std::unique_lock<std::mutex> runLock;
    if (!UseWorkers(blockCount, runLock)) {
        for (int64_t j = 0; j < blockCount; ++j) {
            work(j, 0);
        }
        return;
    }
    Job job;
    job.blockCount = blockCount;
    job.work = &work;
    RunJob(
        job, [] {},
        [&] { return job.finishedCount.load(std::memory_order_acquire) == uint64_t(blockCount); });
}

CBlockPool& CorePool() {
    static CBlockPool pool;
    return pool;
}

void SetBlockGrain(int64_t bytes) {
    g_grain = bytes > 0 ? bytes : kDefaultGrain;
}

int64_t BlockCountFor(int64_t units, int64_t bytesPerUnit) {
    const int threads = CorePool().ThreadCount();
    if (threads <= 1 || units <= 1) {
        return 1;
    }
    const int64_t bySize = std::max<int64_t>(1, units * bytesPerUnit / g_grain.load());
    return std::clamp<int64_t>(std::min<int64_t>(4 * threads, bySize), 1, units);
}

void ForEachRange(int64_t units, int64_t bytesPerUnit,
                  const std::function<void(int64_t, int64_t, int)>& work) {
    if (units <= 0) {
        return;
    }
    const int64_t blocks = BlockCountFor(units, bytesPerUnit);
    CorePool().ForEach(blocks, [&](int64_t j, int thread) {
        work(units * j / blocks, units * (j + 1) / blocks, thread);
    });
}

}  // namespace imbrica
