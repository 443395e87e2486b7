/*
 * Hands numbered blocks of work to a set of reusable threads, and reports finished blocks on the
 * calling thread in ascending order. Run publishes a job on its own stack under m_mutex and raises
 * m_nGeneration. Each worker then draws block numbers from the job's shared counter, as does the
 * caller. Run returns only after every worker has let go of the job. m_runMutex keeps runs and
 * changes of the thread count apart, while m_mutex guards what the workers wait on.
 */
#include "colour/BlockPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>

namespace imbrica {

struct CBlockPool::Job {
    int64_t blockCount = 0;
    const std::function<void(int64_t)>* work = nullptr;
    std::atomic<int64_t> next{0};                      // the next block to hand out
    std::unique_ptr<std::atomic<uint8_t>[]> finished;  // per block, set when it is done
    std::atomic<uint64_t> finishedCount{0};            // the calling thread waits on it
};

CBlockPool::~CBlockPool() {
    StopWorkers();
}

void CBlockPool::SetThreadCount(int count) {
    std::lock_guard<std::mutex> lock(m_runMutex);
    m_nRequestedThreads = std::max(0, count);
}

int CBlockPool::ThreadCount() const {
    std::lock_guard<std::mutex> lock(m_runMutex);
    if (m_nRequestedThreads > 0) {
        return m_nRequestedThreads;
    }
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

void CBlockPool::StartWorkers(int workerCount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = false;
    for (int i = 0; i < workerCount; ++i) {
        // Where the system cannot give another thread (its stack does not fit, or a process
        // limit), the run goes on with the threads it has: the results are the same.
        try {
            // The generation is captured under m_mutex, before Run raises it, so a new worker
            // neither misses the coming job nor wakes for an earlier one.
            m_workers.emplace_back([this, seen = m_nGeneration] { WorkerLoop(seen); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

void CBlockPool::StopWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    // The lock is released by now: a waking worker needs m_mutex to see m_bStop, so joining while
    // holding it would deadlock.
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

void CBlockPool::WorkerLoop(uint64_t seenGeneration) {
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
        Work(*job);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_nActive == 0) {
            m_idle.notify_all();
        }
    }
}

void CBlockPool::Work(Job& job) {
    for (;;) {
        // Relaxed order is enough, as the counter only has to give out distinct numbers; the job's
        // contents were published through m_mutex.
        const int64_t j = job.next.fetch_add(1, std::memory_order_relaxed);
        if (j >= job.blockCount) {
            return;
        }
        (*job.work)(j);
        job.finished[j].store(1, std::memory_order_release);
        job.finishedCount.fetch_add(1, std::memory_order_release);
        job.finishedCount.notify_one();
    }
}

void CBlockPool::Run(int64_t blockCount, const std::function<void(int64_t)>& work,
                     const std::function<void(int64_t)>& blockDone) {
    // Must come before the lock below, because ThreadCount takes the same non-recursive mutex.
    const int threads = ThreadCount();
    std::lock_guard<std::mutex> runLock(m_runMutex);
    if (threads <= 1 || blockCount <= 1) {
        for (int64_t j = 0; j < blockCount; ++j) {
            work(j);
            blockDone(j);
        }
        return;
    }
    // The caller is one of the threads, so 8 threads need 7 workers. After a failed start the
    // sizes still differ, and the next run tries again.
    if (int(m_workers.size()) != threads - 1) {
        StopWorkers();
        StartWorkers(threads - 1);
    }
    if (m_workers.empty()) {
        for (int64_t j = 0; j < blockCount; ++j) {
            work(j);
            blockDone(j);
        }
        return;
    }

    Job job;
    job.blockCount = blockCount;
    job.work = &work;
    job.finished = std::make_unique<std::atomic<uint8_t>[]>(size_t(blockCount));
    for (int64_t j = 0; j < blockCount; ++j) {
        job.finished[j].store(0, std::memory_order_relaxed);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pJob = &job;
        // Counts every worker, even one that wakes too late to get a block.
        m_nActive = int(m_workers.size());
        ++m_nGeneration;
    }
    m_wake.notify_all();

    // The calling thread takes blocks too, and between them reports every block finished so
    // far in order; once the blocks run out it waits for the rest.
    int64_t reported = 0;
    std::exception_ptr error;
    // Stops at the first unfinished block: with 0 and 2 done only 0 is reported, and 2 follows
    // once 1 is done. After blockDone throws, the remaining blocks are still passed over but no
    // longer reported.
    auto reportFinished = [&] {
        while (reported < blockCount && job.finished[reported].load(std::memory_order_acquire)) {
            if (!error) {
                try {
                    blockDone(reported);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            ++reported;
        }
    };
    for (;;) {
        const int64_t j = job.next.fetch_add(1, std::memory_order_relaxed);
        if (j >= blockCount) {
            break;
        }
        work(j);
        job.finished[j].store(1, std::memory_order_release);
        reportFinished();
    }
    while (reported < blockCount) {
        // Read before the scan, so a worker finishing a block in between changes the count and the
        // wait returns at once.
        const uint64_t seen = job.finishedCount.load(std::memory_order_acquire);
        reportFinished();
        if (reported < blockCount && !job.finished[reported].load(std::memory_order_acquire)) {
            job.finishedCount.wait(seen, std::memory_order_acquire);
        }
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The job lives on this stack frame, so no worker may still hold it when Run returns or
        // rethrows.
        m_idle.wait(lock, [&] { return m_nActive == 0; });
        m_pJob = nullptr;
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

CBlockPool& ConversionPool() {
    static CBlockPool pool;
    return pool;
}

}  // namespace imbrica
