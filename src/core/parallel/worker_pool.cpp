#include "core/parallel/worker_pool.h"

#include <algorithm>
#include <utility>

namespace lumivane {

WorkerPool& SharedWorkerPool() {
  static WorkerPool pool(std::max(1, static_cast<int>(std::thread::hardware_concurrency())) - 1);
  return pool;
}

WorkerPool::WorkerPool(int workerCount) {
  workers_.reserve(std::max(0, workerCount));
  for (int id = 0; id < workerCount; ++id) workers_.emplace_back([this, id] { WorkerLoop(id); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::DoParts() {
  for (int part = nextPart_.fetch_add(1); part < parts_; part = nextPart_.fetch_add(1)) {
    try {
      (*task_)(part);
    } catch (...) {
      // An exception must not leave a worker's thread (that ends the program) nor end the run
      // while other threads still call the task: keep it for the caller, hand out no more.
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      nextPart_.store(parts_);
    }
  }
}

void WorkerPool::WorkerLoop(int id) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (id >= helpers_) continue;
    }
    DoParts();
    std::lock_guard lock(mutex_);
    if (--pending_ == 0) done_.notify_one();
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
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    parts_ = parts;
    nextPart_.store(0);
    helpers_ = helpers;
    pending_ = helpers;
    ++generation_;
  }
  wake_.notify_all();
  DoParts();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return pending_ == 0; });
  task_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace lumivane
