/*
 * Checks that preparing, measuring and sending through one OutputJob leave the stream unchanged,
 * and that a borrowed drawing is locked, rewound and given back in order. The jobs borrow scripted
 * drawings, whose subclasses count reads, tell a share or log rewinds. Sent() then replays a job's
 * source into a recorder, and the tests compare the recorded text. Drawings, locks and logs are
 * declared before the jobs that borrow them, because a job's destructor still rewinds the drawing
 * and releases the lock.
 */
#include "plotting/outputjob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plotting/line_recorder_testing.h"
#include "plotting/optimiseddrawing6470.h"
#include "plotting/papersize.h"
#include "plotting/script_drawing_testing.h"

namespace {

// Counts the elements read, so that a second reading shows.
class CountingDrawing : public ScriptDrawing {
 public:
  using ScriptDrawing::ScriptDrawing;
  int operator++() override {
    ++read;
    return ScriptDrawing::operator++();
  }
  // Rewind doesn't reset it, so the count runs on over every pass.
  int read = 0;
};

// Tells the share of its elements replayed, as a file's drawing tells the
// share read, and logs its rewinds into `log` when given.
class SharingDrawing : public ScriptDrawing {
 public:
  // The base gets a copy of ops; moving it there would leave size to be taken from a moved-from
  // vector, since bases are initialised first.
  SharingDrawing(std::vector<Op> ops, std::vector<std::string>* log = nullptr)
      : ScriptDrawing(ops), size(ops.size()), log(log) {}
  int Rewind() override {
    at = 0;
    if (log) log->push_back("rewind");
    return ScriptDrawing::Rewind();
  }
  int operator++() override {
    ++at;
    return ScriptDrawing::operator++();
  }
  // Needs at least one op, as an empty script would divide 0 by 0.
  double Share() const override { return double(at) / double(size); }

 private:
  std::size_t at = 0;
  const std::size_t size;
  std::vector<std::string>* log;
};

// Excludes nobody: it writes into the same log as the drawing's rewinds, so that their order
// relative to the lock shows.
class LoggingLock : public DrawingLock {
 public:
  explicit LoggingLock(std::vector<std::string>& log) : log(log) {}
  void Lock() override { log.push_back("lock"); }
  void Unlock() override { log.push_back("unlock"); }

 private:
  std::vector<std::string>& log;
};

// Strokes out of order, in two pens, with pen-up moves between them.
std::vector<ScriptDrawing::Op> Scattered(int strokes = 40) {
  std::vector<ScriptDrawing::Op> ops{PenOp(1)};
  for (int i = 0; i < strokes; ++i) {
    if (i == strokes / 2) ops.push_back(PenOp(2));
    // The strides scatter neighbours: stroke 0 starts at (20, 20), stroke 1 at (57, 73), and
    // stroke 9 is back at (53, 97), because 333 % 300 = 33 and 477 % 200 = 77.
    const double x = 20 + (i * 37) % 300, y = 20 + (i * 53) % 200;
    ops.push_back(MoveOp(x, y));
    ops.push_back(LineOp(x + 5, y + 3));
    ops.push_back(LineOp(x + 10, y + 6));
  }
  return ops;
}

// The resume line reaches only the job's estimates; a run made from RunSettings sends the whole
// stream whatever it is.
OutputSettings Settings(bool optimise, unsigned long from = 1) {
  OutputSettings settings;
  settings.paper = DefaultPaper();
  settings.optimise = optimise;
  settings.from = from;
  return settings;
}

// The recorder is declared before the run, which refers to it until destroyed. Once the run has
// ended the closing commands are in the recorder too, so the text is complete.
std::string Sent(OutputJob& job, bool followed = false) {
  LineRecorder lines;
  OutputRun run(job.Source(), lines, job.RunSettings(OutputRun::Destination::File));
  if (followed) job.Follow(run);
  while (!run.Ended()) run.Step(1000);
  return lines.All();
}

// The passes among the shares told: each begins where the share went back.
int Passes(const std::vector<double>& told) {
  int passes = told.empty() ? 0 : 1;
  // Equal neighbours don't count: 0, 0.5, 0.5, 1, 0, 0.6 makes two passes.
  for (std::size_t i = 1; i < told.size(); ++i) passes += told[i] < told[i - 1];
  return passes;
}

TEST(OutputJob, GoesOutAfterItsMeasuringAsAFreshJobDoes) {
  for (const bool optimise : {false, true}) {
    for (const unsigned long from : {1ul, 5ul}) {
      SCOPED_TRACE(testing::Message() << "optimise " << optimise << ", from " << from);
      // One drawing each, since a job moves the position of the drawing it borrows.
      ScriptDrawing freshDrawing(Scattered()), measuredDrawing(Scattered());
      OutputJob fresh(freshDrawing, Settings(optimise, from));
      OutputJob measured(measuredDrawing, Settings(optimise, from));
      StreamEstimate estimate;
      ASSERT_TRUE(measured.Measure(&estimate));
      const std::string out = Sent(fresh);
      EXPECT_EQ(Sent(measured), out);
      EXPECT_EQ(estimate.optimised, optimise);
      // Counted over the whole stream whatever the resume line.
      EXPECT_EQ(estimate.lines, static_cast<unsigned long>(std::count(out.begin(), out.end(), '\n')));
      PlotReport sent;
      ASSERT_TRUE(measured.MeasureSent(&sent));
      EXPECT_EQ(sent.bytes, estimate.report.bytes);
      EXPECT_EQ(Sent(measured), out);
    }
  }
}

TEST(OutputJob, ReadsAndReordersOnceForAllThatFollows) {
  CountingDrawing drawing(Scattered());
  OutputJob job(drawing, Settings(true));
  ASSERT_EQ(job.Prepare(), OutputJob::Prepared::Ready);
  const OptimisedDrawing6470* reordered = job.Optimised();
  ASSERT_NE(reordered, nullptr);
  // Taken after the one reading; from here on only the reordered strokes are replayed, and
  // rewinding the original reads no element.
  const int read = drawing.read;
  EXPECT_GT(read, 0);
  EXPECT_EQ(job.Prepare(), OutputJob::Prepared::Ready);
  EXPECT_EQ(&job.Source(), reordered);
  Sent(job);
  EXPECT_EQ(drawing.read, read);
}

TEST(OutputJob, StoppedWhileReorderedSendsNoStroke) {
  ScriptDrawing drawing(Scattered()), empty({});
  OutputJob job(drawing, Settings(true));
  EXPECT_EQ(job.Prepare([] { return true; }), OutputJob::Prepared::Stopped);
  StreamEstimate estimate;
  // Measure prepares without a stop, yet gets the remembered Stopped.
  EXPECT_FALSE(job.Measure(&estimate));
  OutputJob nothing(empty, Settings(false));
  // A stopped job keeps its reordered drawing, which holds no strokes, so only what an empty
  // drawing sends goes out.
  EXPECT_EQ(Sent(job), Sent(nothing));
}

TEST(OutputJob, HoldsABorrowedDrawingWithItsLockForItsWholeLife) {
  for (const bool optimise : {false, true}) {
    SCOPED_TRACE(optimise);
    std::vector<std::string> log;
    SharingDrawing drawing(Scattered(), &log);
    LoggingLock lock(log);
    std::string out;
    {
      OutputJob job(drawing, Settings(optimise), &lock);
      EXPECT_EQ(log, (std::vector<std::string>{"lock", "rewind"}));
      StreamEstimate estimate;
      ASSERT_TRUE(job.Measure(&estimate));
      out = Sent(job);
      EXPECT_EQ(std::count(log.begin(), log.end(), "unlock"), 0);
    }
    // Given back on its first element, and only then let go.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "rewind");
    EXPECT_EQ(log.back(), "unlock");
    // Borrowed again, it goes out as it did.
    OutputJob again(drawing, Settings(optimise), &lock);
    // Borrowed after the log was checked, because taking the drawing logs a lock and a rewind of
    // its own.
    EXPECT_EQ(Sent(again), out);
  }
}

// Each pass tells its share rising to the end: the reading for the order, the
// measuring (the file's order, then the reordered one) and the run followed.
TEST(OutputJob, TellsHowFarEachPassHasCome) {
  for (const bool optimise : {false, true}) {
    SCOPED_TRACE(optimise);
    // 40,000 strokes make 120,002 ops, enough for several shares to be told during a reading that
    // tells one every few thousand elements.
    SharingDrawing drawing(Scattered(40000));
    OutputJob job(drawing, Settings(optimise));
    std::vector<double> told;
    job.OnProgress([&told](double share) { told.push_back(share); });
    ASSERT_EQ(job.Prepare(), OutputJob::Prepared::Ready);
    // Without optimise, Prepare returns before it reads or tells anything.
    EXPECT_EQ(Passes(told), optimise ? 1 : 0);
    told.clear();
    StreamEstimate estimate;
    ASSERT_TRUE(job.Measure(&estimate));
    EXPECT_EQ(Passes(told), optimise ? 2 : 1);
    told.clear();
    const std::string unfollowed = Sent(job);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Sent(job, true), unfollowed);
    EXPECT_EQ(Passes(told), 1);
    ASSERT_FALSE(told.empty());
    EXPECT_GE(told.front(), 0);
    EXPECT_GT(told.back(), 0.9);
    EXPECT_LE(told.back(), 1);
  }
}

}  // namespace
