// The replay worker: jobs in order on one thread, handlers on the GUI thread,
// break-off of the running job and of the waiting ones.
#include "plotdesk/replayworker.h"

#include <QtTest>
#include <thread>

class ReplayWorkerTest : public QObject {
  Q_OBJECT
 private slots:
  void RunsJobsInOrderOffTheGuiThread();
  void CancelStopsTheRunningJobAndDropsTheWaitingOnes();
  void StopRunningKeepsTheWaitingJobs();
};

void ReplayWorkerTest::RunsJobsInOrderOffTheGuiThread() {
  ReplayWorker worker;
  QStringList ran, finished;
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id where;
  // The handlers take `name` by value because the loop has moved on by the time they run; the
  // lists and `where` are shared by reference.
  for (const char* name : {"a", "b", "c"}) {
    worker.Post(
        1,
        [&, name](ReplayWorker::Control&) {
          where = std::this_thread::get_id();
          // Written on the worker's thread without a lock: the test reads `ran` and `where` only
          // after the third finish handler has been seen.
          ran << name;
        },
        [&, name](bool stopped) {
          QVERIFY(!stopped);
          QCOMPARE(std::this_thread::get_id(), gui);
          finished << name;
        });
  }
  QTRY_COMPARE(finished, (QStringList{"a", "b", "c"}));  // from the event loop
  QCOMPARE(ran, finished);
  QVERIFY(where != gui);
  QVERIFY(!worker.Busy());
}

void ReplayWorkerTest::CancelStopsTheRunningJobAndDropsTheWaitingOnes() {
  ReplayWorker worker;
  // Atomic because the job sets it while this thread polls it; `ranSecond` can be plain, being
  // read only after Wait().
  std::atomic<bool> started{false};
  bool ranSecond = false;
  std::vector<std::pair<int, bool>> ends;
  worker.Post(
      1,
      [&](ReplayWorker::Control& c) {
        // Holds the worker until it is told to stop, so both later jobs are surely still waiting
        // when Cancel(1) comes.
        started = true;
        while (!c.stop) std::this_thread::yield();
      },
      [&](bool stopped) { ends.emplace_back(1, stopped); });
  worker.Post(
      1, [&](ReplayWorker::Control&) { ranSecond = true; },
      [&](bool stopped) { ends.emplace_back(2, stopped); });
  // Posted under 2, so Cancel(1) must pass it by: it runs, sees no stop left over from the first
  // job, and ends with false.
  worker.Post(
      2, [](ReplayWorker::Control& c) { QVERIFY(!c.stop); },
      [&](bool stopped) { ends.emplace_back(3, stopped); });
  QTRY_VERIFY(started);
  QCOMPARE(worker.Running(), 1u);
  worker.Cancel(1);
  // The finish handlers must have run too by the time this returns, since `ends` is read without
  // turning the event loop again.
  worker.Wait();
  QVERIFY(!ranSecond);
  // The order in which the handlers came is not checked, only that each job ended once and how.
  std::sort(ends.begin(), ends.end());
  QCOMPARE(ends, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, false}}));
}

void ReplayWorkerTest::StopRunningKeepsTheWaitingJobs() {
  ReplayWorker worker;
  std::atomic<bool> started{false};
  bool ranSecond = false;
  worker.Post(
      1,
      [&](ReplayWorker::Control& c) {
        started = true;
        while (!c.stop) std::this_thread::yield();
      },
      nullptr);
  worker.Post(1, [&](ReplayWorker::Control&) { ranSecond = true; }, nullptr);
  QTRY_VERIFY(started);
  // The waiting job is posted under 1 as well, yet must survive: that is the difference from
  // Cancel(1).
  worker.StopRunning(1);
  worker.Wait();
  QVERIFY(ranSecond);
  // Cancelling with nothing running leaves no stop behind for the next job.
  worker.Cancel(1);
  // Starts as true so that a job that never ran fails the check too.
  bool stoppedNext = true;
  worker.Post(1, [&](ReplayWorker::Control& c) { stoppedNext = c.stop; }, nullptr);
  worker.Wait();
  QVERIFY(!stoppedNext);
}

QTEST_MAIN(ReplayWorkerTest)
#include "replayworker_test.moc"
