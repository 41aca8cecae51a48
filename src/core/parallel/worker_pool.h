#pragma once
// A small pool of threads, started once and reused, that spreads the parts of one large
// computation (a batch of rays, the fields of an analysis) over the machine's cores.  The
// exact and the wave-optics analyses share one pool for the whole program, so that an
// analysis that runs inside another (the wavefront of each field of an MTF, each tracing a
// batch of rays) finds the pool busy and stays on its thread instead of starting more
// threads than the machine has.

#include <atomic>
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
  void WorkerLoop(int id);
  void DoParts();

  std::vector<std::thread> workers_;
  std::mutex runMutex_;  // held by the run that owns the workers
  std::mutex mutex_;     // guards the fields below
  std::condition_variable wake_;
  std::condition_variable done_;
  uint64_t generation_ = 0;
  int helpers_ = 0;  // workers 0..helpers_-1 take part in the current run
  int pending_ = 0;  // helpers of the current run still working
  bool stop_ = false;
  const std::function<void(int)>* task_ = nullptr;
  int parts_ = 0;
  std::atomic<int> nextPart_{0};
  std::exception_ptr failure_;  // the first exception a part of the current run threw
};

// The program's one pool: a worker for each hardware thread but the caller's, started on
// first use (a program that never runs a large computation starts none) and stopped at exit.
WorkerPool& SharedWorkerPool();

}  // namespace lumivane
