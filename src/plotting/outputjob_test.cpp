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
  int read = 0;
};

// Strokes out of order, in two pens, with pen-up moves between them.
std::vector<ScriptDrawing::Op> Scattered() {
  std::vector<ScriptDrawing::Op> ops{PenOp(1)};
  for (int i = 0; i < 40; ++i) {
    if (i == 20) ops.push_back(PenOp(2));
    const double x = 20 + (i * 37) % 300, y = 20 + (i * 53) % 200;
    ops.push_back(MoveOp(x, y));
    ops.push_back(LineOp(x + 5, y + 3));
    ops.push_back(LineOp(x + 10, y + 6));
  }
  return ops;
}

OutputSettings Settings(bool optimise, unsigned long from = 1) {
  OutputSettings settings;
  settings.paper = DefaultPaper();
  settings.optimise = optimise;
  settings.from = from;
  return settings;
}

std::string Sent(OutputJob& job) {
  LineRecorder lines;
  OutputRun run(job.Source(), lines, job.RunSettings(OutputRun::Destination::File));
  while (!run.Ended()) run.Step(1000);
  return lines.All();
}

TEST(OutputJob, GoesOutAfterItsMeasuringAsAFreshJobDoes) {
  for (const bool optimise : {false, true}) {
    for (const unsigned long from : {1ul, 5ul}) {
      SCOPED_TRACE(testing::Message() << "optimise " << optimise << ", from " << from);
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
  EXPECT_FALSE(job.Measure(&estimate));
  OutputJob nothing(empty, Settings(false));
  EXPECT_EQ(Sent(job), Sent(nothing));
}

}  // namespace
