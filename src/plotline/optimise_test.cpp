/*
 * Puts a small scripted drawing through Optimise under two point limits and counts how often the
 * too-large text reaches the captured error stream.
 */
#include "plotline/optimise.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/l10n.h"
#include "plotting/outputtexts.h"
#include "plotting/papersize.h"
#include "plotting/script_drawing_testing.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search goes on one character after each hit, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// -v -O measures the drawing and then plots it: two outputs of one job, and
// one notice of a drawing too large to reorder.
TEST(Optimise, TellsADrawingTooLargeOnceForTheMeasuringAndTheOutput) {
  struct Case {
    std::size_t maxPoints;
    OutputJob::Prepared prepared;
    std::size_t notices;
  };
  // The same three pen strokes and moves exceed a limit of 1 but fit within kMaxPoints, where no
  // notice may appear.
  const Case cases[] = {
      {1, OutputJob::Prepared::TooLarge, 1},
      {StrokeStore::kMaxPoints, OutputJob::Prepared::Ready, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxPoints);
    ScriptDrawing drawing({PenOp(1), MoveOp(20, 20), LineOp(40, 30), LineOp(60, 20)});
    OutputSettings settings;
    settings.paper = DefaultPaper();
    settings.optimise = true;
    settings.maxPoints = c.maxPoints;
    OutputJob job(drawing, settings);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Optimise(job), c.prepared);
    // By now the job has been prepared, so this call must give the same answer without printing
    // again.
    EXPECT_EQ(Optimise(job), c.prepared);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(told, Tr(OutputTexts::kTooLarge)), c.notices) << told;
  }
}

}  // namespace
