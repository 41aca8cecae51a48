#pragma once
// A small pool of threads, started once and reused, that spreads the parts of one large
// computation (a batch of rays, the fields of an analysis) over the machine's cores.  The
// exact and the wave-optics analyses share one pool for the whole program, so that an
// analysis that runs inside another (the wavefront of each field of an MTF, each tracing a
// batch of rays) finds the pool busy and stays on its thread instead of starting more
// threads than the machine has.
//
// Handing a run to the workers costs a few microseconds when they are awake: a worker that has
// finished a run watches for the next one for a short while (kSpinTime) before it goes to sleep
// on a condition variable, and the caller publishes a run with one atomic store, touching the
// mutex only when some worker sleeps.  The caller waits for the last part in the same way.  An
// idle pool costs nothing once its workers sleep.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumivane {

class WorkerPool {
 public:
  // How long a worker watches for the next run, and the caller for the end of its run, before
  // sleeping: long enough to cover the gap between the batches of one analysis, short enough
  // that an idle program does not keep the cores busy.
  static constexpr std::chrono::microseconds kSpinTime{200};

  explicit WorkerPool(int workerCount);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads a run can use: the workers and the calling thread.
  int threadCount() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls task(part) for every part 0..parts-1 on at most `threads` threads, the calling
  // thread among them (threads <= 0: all of them), and returns when every part is done.  A
  // run that finds the pool busy (a run from inside a task, or from another thread) does all
  // its parts on the calling thread, so runs never wait on each other.  If a part throws, the
  // parts not yet begun are skipped and the first exception is rethrown here once the parts
  // already running have finished.
  void Run(int parts, int threads, const std::function<void(int)>& task);

 private:
  void WorkerLoop();
  void DoParts();

  // Twice the run's number, plus kOpen while it takes helpers: stored after the run's fields
  // below.  A closed run (every part begun) takes no one, and a worker that comes late does
  // not join it.
  static constexpr uint64_t kOpen = 1;
  std::atomic<uint64_t> run_{0};
  std::atomic<int> seats_{0};  // workers the open run may still take
  std::atomic<bool> stop_{false};
  std::atomic<int> inFlight_{0};  // workers inside a run
  std::atomic<int> sleepers_{0};  // workers asleep (or about to sleep) on wake_
  std::atomic<bool> callerAsleep_{false};
  const std::function<void(int)>* task_ = nullptr;
  std::atomic<int> parts_{0};
  alignas(64) std::atomic<int> nextPart_{0};

  std::vector<std::thread> workers_;
  std::mutex runMutex_;  // held by the run that owns the workers
  std::mutex mutex_;     // for the sleeps on wake_ and done_, and guards failure_
  std::condition_variable wake_;
  std::condition_variable done_;
  std::exception_ptr failure_;  // the first exception a part of the current run threw
};

// The program's one pool: a worker for each processor the process may use but the caller's,
// started on first use (a program that never runs a large computation starts none) and stopped at
// exit.
WorkerPool& SharedWorkerPool();

}  // namespace lumivane
