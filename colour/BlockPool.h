#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace imbrica {

// Worker threads that share the blocks of one conversion with the calling thread. The calling
// thread hears of finished blocks in block order, so whatever it reports (progress) comes in
// the same order and from the same thread as in a plain loop.
class CBlockPool {
public:
    CBlockPool() = default;
    ~CBlockPool();
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // Threads a run uses, the calling thread included; 0 means every core.
    void SetThreadCount(int count);
    int ThreadCount() const;

    // Runs work(j) for every block j in 0 .. blockCount - 1, spread over the threads, and
    // blockDone(j) on the calling thread for j = 0, 1, ... in order, each after block j is
    // finished. Returns when all blocks are finished. One run at a time; a blockDone that throws
    // lets the running blocks finish before the exception goes on.
    void Run(int64_t blockCount, const std::function<void(int64_t)>& work,
             const std::function<void(int64_t)>& blockDone);

private:
    struct Job;
    void StartWorkers(int workerCount);
    void StopWorkers();
    void WorkerLoop(uint64_t seenGeneration);
    static void Work(Job& job);

    mutable std::mutex m_runMutex;  // one run at a time; guards the settings too
    int m_nRequestedThreads = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a new job, or stop
    std::condition_variable m_idle;  // the last worker has left the job
    int m_nActive = 0;               // workers still inside the job
    std::vector<std::thread> m_workers;
    Job* m_pJob = nullptr;
    uint64_t m_nGeneration = 0;
    bool m_bStop = false;
};

// The pool the conversions use.
CBlockPool& ConversionPool();

}  // namespace imbrica
