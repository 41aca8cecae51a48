#include "core/parallel/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <utility>

namespace lumivane {
namespace {

// A hint to the processor that this is a wait loop: it lets the other hardware thread of the
// core run and saves power while the value watched does not change.
inline void PauseForSpin() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::this_thread::yield();
#endif
}

// Calls `done` until it is true or kSpinTime has passed; true when it became true.  The first
// tries only pause; after them each try yields the core as well, so that on a machine with
// more runnable threads than cores the thread being waited for is not kept off it.  The clock
// is read every few dozen tries only.
template <typename Done>
bool SpinUntil(Done done) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + WorkerPool::kSpinTime;
  bool yield = false;
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if (done()) return true;
      if (yield) {
        std::this_thread::yield();
      } else {
        PauseForSpin();
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return done();
    yield = now - start > WorkerPool::kSpinTime / 8;
  }
}

// The processors this process may run on (fewer than the machine has under taskset or a
// container's limit): more threads than that would only take turns, and a worker that watches
// for work would take the turn of the thread it waits for.
int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

WorkerPool& SharedWorkerPool() {
  static WorkerPool pool(UsableProcessors() - 1);
  return pool;
}

WorkerPool::WorkerPool(int workerCount) {
  workers_.reserve(std::max(0, workerCount));
  for (int id = 0; id < workerCount; ++id) workers_.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_.store(true);
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::DoParts() {
  const int parts = parts_.load(std::memory_order_relaxed);
  for (int part = nextPart_.fetch_add(1); part < parts; part = nextPart_.fetch_add(1)) {
    try {
      (*task_)(part);
    } catch (...) {
      // An exception must not leave a worker's thread (that ends the program) nor end the run
      // while other threads still call the task: keep it for the caller, hand out no more.
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      nextPart_.store(parts);
    }
  }
}

void WorkerPool::WorkerLoop() {
  uint64_t seen = 0;
  for (;;) {
    const auto changed = [&] { return run_.load(std::memory_order_acquire) != seen; };
    if (!SpinUntil([&] { return changed() || stop_.load(std::memory_order_relaxed); })) {
      // Asleep: the count of sleepers goes up before the last look at run_, and the caller
      // stores run_ before it reads the count (both in sequential order), so either this worker
      // sees the new run or the caller sees it asleep and wakes it.
      std::unique_lock lock(mutex_);
      sleepers_.fetch_add(1);
      wake_.wait(lock, [&] { return stop_.load() || run_.load() != seen; });
      sleepers_.fetch_sub(1);
    }
    if (stop_.load()) return;
    seen = run_.load(std::memory_order_acquire);
    // A run that is closed, whose seats are taken or whose parts are all begun (hints, the
    // first two checked again below) is left at once, without writing to the counts that the
    // caller and the working helpers share.
    if ((seen & kOpen) == 0 || seats_.load(std::memory_order_relaxed) <= 0 ||
        nextPart_.load(std::memory_order_relaxed) >= parts_.load(std::memory_order_relaxed)) {
      continue;
    }
    // Joining: counted first, then the run checked to be still open, so that either the caller
    // (which closes the run before it waits for the count to fall to 0) waits for this worker,
    // or this worker sees the run closed and leaves its fields alone.  The first workers to
    // come take the run's seats; the others go back to waiting.
    inFlight_.fetch_add(1);
    if (run_.load() == seen && seats_.fetch_sub(1) > 0) DoParts();
    // The last one out wakes the caller if it has stopped watching.
    if (inFlight_.fetch_sub(1) == 1 && callerAsleep_.load()) {
      std::lock_guard lock(mutex_);
      done_.notify_one();
    }
  }
}

void WorkerPool::Run(int parts, int threads, const std::function<void(int)>& task) {
  if (parts <= 0) return;
  if (threads <= 0) threads = threadCount();
  const int helpers = std::min({threads - 1, static_cast<int>(workers_.size()), parts - 1});
  std::unique_lock owner(runMutex_, std::defer_lock);
  if (helpers <= 0 || !owner.try_lock()) {
    for (int part = 0; part < parts; ++part) task(part);
    return;
  }
  // No worker is inside the last run (the count fell to 0 after it was closed), so nothing
  // reads these fields until the store of run_ below publishes them.
  task_ = &task;
  parts_.store(parts, std::memory_order_relaxed);
  nextPart_.store(0, std::memory_order_relaxed);
  seats_.store(helpers, std::memory_order_relaxed);
  const uint64_t closed = run_.load(std::memory_order_relaxed) + 2;  // closed between runs
  run_.store(closed | kOpen);
  if (const int asleep = sleepers_.load(); asleep > 0) {
    // Taking the mutex once orders this after a worker's last look at run_ (it holds the mutex
    // until it waits), so the notification cannot fall between its look and its wait.  Only
    // as many are woken as there are seats (workers still awake may take some of them).
    { std::lock_guard lock(mutex_); }
    if (helpers >= asleep) {
      wake_.notify_all();
    } else {
      for (int k = 0; k < helpers; ++k) wake_.notify_one();
    }
  }
  DoParts();
  // Every part is begun; the run is closed, so that a worker that wakes late stays out, and
  // the caller waits only for the workers inside it.
  run_.store(closed);
  const auto finished = [&] { return inFlight_.load(std::memory_order_acquire) == 0; };
  if (!SpinUntil(finished)) {
    std::unique_lock lock(mutex_);
    callerAsleep_.store(true);
    done_.wait(lock, finished);
    callerAsleep_.store(false);
  }
  task_ = nullptr;
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace lumivane
