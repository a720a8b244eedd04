#include "plotdesk/replayworker.h"

namespace {

// The interpreter's state is the process's: the jobs of every window's worker
// take turns.
std::mutex& InterpreterTurn() {
  static std::mutex turn;
  return turn;
}

}  // namespace

ReplayWorker::ReplayWorker() : thread([this] { Loop(); }) {}

ReplayWorker::~ReplayWorker() {
  {
    std::lock_guard lock(mutex);
    quit = true;
    waiting.clear();
    if (running) control->stop = true;
  }
  wake.notify_all();
  // A job asked to stop ends within one element of its drawing, and its reads
  // end at once: the join is short.
  thread.join();
}

void ReplayWorker::Post(unsigned kind, Work work, Finished finished) {
  {
    std::lock_guard lock(mutex);
    waiting.push_back(Job{kind, std::move(work), std::move(finished)});
  }
  wake.notify_all();
}

void ReplayWorker::Cancel(unsigned kinds) {
  std::vector<Job> dropped;
  {
    std::lock_guard lock(mutex);
    if (running & kinds) control->stop = true;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (it->kind & kinds) {
        dropped.push_back(std::move(*it));
        it = waiting.erase(it);
      } else {
        ++it;
      }
    }
    for (Job& job : dropped) done.emplace_back(std::move(job.finished), true);
  }
  idle.notify_all();
  if (!dropped.empty()) PostDeliver();
}

void ReplayWorker::StopRunning(unsigned kinds) {
  std::lock_guard lock(mutex);
  if (running & kinds) control->stop = true;
}

void ReplayWorker::Wait() {
  {
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return waiting.empty() && !running; });
  }
  Deliver();
}

bool ReplayWorker::Busy() const {
  std::lock_guard lock(mutex);
  return running || !waiting.empty();
}

unsigned ReplayWorker::Running() const {
  std::lock_guard lock(mutex);
  return running;
}

void ReplayWorker::Loop() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return quit || !waiting.empty(); });
    if (quit) return;
    Job job = std::move(waiting.front());
    waiting.pop_front();
    running = job.kind;
    control->stop = false;
    control->done = 0;
    control->total = 0;
    lock.unlock();
    {
      const std::lock_guard turn(InterpreterTurn());
      job.work(*control);
      job.work = nullptr;  // what the job held goes here, on this thread
    }
    lock.lock();
    running = 0;
    done.emplace_back(std::move(job.finished), control->stop.load());
    // Reads outside a job (an output in the GUI thread) must not see a stop.
    control->stop = false;
    idle.notify_all();
    PostDeliver();
  }
}

void ReplayWorker::PostDeliver() {
  QMetaObject::invokeMethod(this, &ReplayWorker::Deliver, Qt::QueuedConnection);
}

void ReplayWorker::Deliver() {
  std::vector<std::pair<Finished, bool>> ready;
  {
    std::lock_guard lock(mutex);
    ready.swap(done);
  }
  for (auto& [finished, stopped] : ready) {
    if (finished) finished(stopped);
  }
}
