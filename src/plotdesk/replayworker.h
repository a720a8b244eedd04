#pragma once
// The one thread that replays drawings for the window: reading a drawing, measuring
// it, recording it and drawing its picture. The interpreter keeps its state for the
// whole process, so replays must never overlap: every replay the window wants runs
// here, in the order it was asked for, one at a time, and the GUI thread replays
// (plots or saves) only once Wait() has seen this thread idle. The workers of
// several windows in one process take turns with their jobs.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ReplayWorker : public QObject {
  Q_OBJECT
 public:
  // The running job's side of the work: a request to stop, and how far it has
  // come. Inputs that the job reads share it, so that a read can end early.
  struct Control {
    std::atomic<bool> stop{false};
    std::atomic<long long> done{0};
    std::atomic<long long> total{0};  // 0 when the end is not known
  };
  // A job runs on the worker thread; its `finished` runs afterwards on the GUI
  // thread, told whether the job was asked to stop (or dropped before it ran).
  using Work = std::function<void(Control&)>;
  using Finished = std::function<void(bool stopped)>;

  ReplayWorker();
  // Asks the running job to stop and joins the thread; handlers not yet run are dropped.
  ~ReplayWorker() override;
  ReplayWorker(const ReplayWorker&) = delete;
  ReplayWorker& operator=(const ReplayWorker&) = delete;

  // kind: a bit that Cancel and Running select jobs by.
  void Post(unsigned kind, Work work, Finished finished);
  // Asks the running job of one of these kinds to stop and drops the waiting ones;
  // the handlers of all of them run, with stopped set, from the event loop.
  void Cancel(unsigned kinds);
  // Asks the running job of one of these kinds to stop; the waiting ones stay.
  void StopRunning(unsigned kinds);
  // Until no job runs or waits; then runs the handlers of the finished jobs here.
  void Wait();

  bool Busy() const;
  // The kind of the running job, or 0.
  unsigned Running() const;
  const std::shared_ptr<Control>& Controls() const { return control; }

 private:
  struct Job {
    unsigned kind;
    Work work;
    Finished finished;
  };
  void Loop();
  void Deliver();
  void PostDeliver();

  mutable std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<Job> waiting;
  unsigned running = 0;
  bool quit = false;
  std::vector<std::pair<Finished, bool>> done;
  std::shared_ptr<Control> control = std::make_shared<Control>();
  std::thread thread;  // last: it starts once everything above is there
};
