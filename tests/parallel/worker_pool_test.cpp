#include "core/parallel/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumivane {
namespace {

// Thread counts around the pool's size (3 workers and the caller): all of them (0), one, fewer,
// exactly as many and more than it has.
constexpr int kThreadCounts[] = {0, 1, 2, 4, 9};

// The pool runs every part once, with any number of threads, and a run from inside a task
// (which finds the pool busy) runs on its own thread instead of waiting for itself.
TEST(WorkerPool, RunsEveryPartOnceAndNestsWithoutWaiting) {
  WorkerPool pool(3);
  for (int threads : kThreadCounts) {
    std::vector<std::atomic<int>> runs(50);
    pool.Run(50, threads,
             [&](int part) { pool.Run(3, 0, [&](int inner) { runs[part] += inner + 1; }); });
    for (int part = 0; part < 50; ++part) EXPECT_EQ(runs[part].load(), 6) << threads;
  }
}

// Each part writes only its own result, so the results are the same bits whatever the number
// of threads and whichever thread took which part; and a run uses no more threads than asked.
TEST(WorkerPool, ResultsAndThreadsFollowTheRequest) {
  WorkerPool pool(3);
  const auto slowValue = [](int part) {
    double sum = 0;
    for (int k = 1; k <= 2000; ++k) sum += std::sin(part * 0.001 * k) / k;
    return sum;
  };
  std::vector<double> serial(400);
  for (int part = 0; part < 400; ++part) serial[part] = slowValue(part);
  for (int threads : kThreadCounts) {
    std::vector<double> result(400);
    std::mutex mutex;
    std::set<std::thread::id> used;
    pool.Run(400, threads, [&](int part) {
      result[part] = slowValue(part);
      std::lock_guard lock(mutex);
      used.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(result, serial) << threads;
    const size_t allowed = threads > 0 ? std::min(threads, pool.threadCount()) : pool.threadCount();
    EXPECT_LE(used.size(), allowed) << threads;
    if (threads == 1) {
      EXPECT_EQ(*used.begin(), std::this_thread::get_id());
    }
  }
}

// No parts (or a negative count) call nothing; a pool of no workers runs on the caller.
TEST(WorkerPool, EmptyRunsAndAnEmptyPool) {
  WorkerPool pool(3);
  int calls = 0;
  for (int parts : {0, -1}) pool.Run(parts, 0, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);

  WorkerPool none(0);
  EXPECT_EQ(none.threadCount(), 1);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> runs(10);
  none.Run(10, 0, [&](int part) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    ++runs[part];
  });
  EXPECT_EQ(runs, std::vector<int>(10, 1));
}

// An exception from a part, on a worker or on the calling thread, comes out of Run once the
// parts in flight are done, skips the parts not yet begun, and leaves the pool fit for the next
// run.
TEST(WorkerPool, AnExceptionReachesTheCallerAndThePoolGoesOn) {
  WorkerPool pool(3);
  for (int threads : kThreadCounts) {
    for (int failing : {0, 17, 99}) {
      std::atomic<int> ran{0};
      EXPECT_THROW(pool.Run(100, threads,
                            [&](int part) {
                              ++ran;
                              if (part == failing) throw std::runtime_error("part failed");
                            }),
                   std::runtime_error)
          << threads << " " << failing;
      // On one thread the parts go in order and stop at the failing one.
      if (threads == 1) {
        EXPECT_EQ(ran.load(), failing + 1);
      }
      std::vector<std::atomic<int>> runs(100);
      pool.Run(100, threads, [&](int part) { ++runs[part]; });
      for (int part = 0; part < 100; ++part) EXPECT_EQ(runs[part].load(), 1) << threads;
    }
  }
  // Every part throwing: one exception comes out.
  EXPECT_THROW(pool.Run(50, 0, [](int) { throw std::logic_error("every part"); }),
               std::logic_error);
}

// Runs started from several threads at once each finish all their parts: the one that finds
// the pool busy runs its parts itself.
TEST(WorkerPool, RunsFromSeveralThreadsAtOnce) {
  WorkerPool pool(3);
  std::vector<std::vector<std::atomic<int>>> runs(4);
  for (auto& r : runs) r = std::vector<std::atomic<int>>(200);
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&, c] { pool.Run(200, 0, [&](int part) { ++runs[c][part]; }); });
  for (std::thread& caller : callers) caller.join();
  for (int c = 0; c < 4; ++c)
    for (int part = 0; part < 200; ++part) EXPECT_EQ(runs[c][part].load(), 1) << c;
}

// Runs back to back reach the workers while they still watch for the next one, and runs after
// a pause longer than that watch reach them asleep; either way every part runs once, with any
// number of threads, and a worker that wakes after its run has ended does no part of the next.
TEST(WorkerPool, BackToBackRunsAndRunsAfterTheWorkersSleep) {
  WorkerPool pool(3);
  for (int round = 0; round < 400; ++round) {
    if (round % 50 == 0) std::this_thread::sleep_for(4 * WorkerPool::kSpinTime);
    const int parts = 1 + round % 7;
    std::vector<std::atomic<int>> runs(parts);
    pool.Run(parts, kThreadCounts[round % 5], [&](int part) { ++runs[part]; });
    for (int part = 0; part < parts; ++part) ASSERT_EQ(runs[part].load(), 1) << round;
  }
}

// An idle pool sleeps: once its workers have stopped watching for work, the process uses next
// to no processor time (workers that kept spinning would use three cores).
TEST(WorkerPool, AnIdlePoolUsesNoProcessorTime) {
  WorkerPool pool(3);
  pool.Run(4, 0, [](int) {});
  std::this_thread::sleep_for(10 * WorkerPool::kSpinTime);
  const auto processorTime = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  const double before = processorTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LT(processorTime() - before, 0.02);
}

}  // namespace
}  // namespace lumivane
