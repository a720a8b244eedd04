/*
 * Drives the plotter stream over a fake line and checks which bytes go out and when the stream
 * says it is ready. Replies are queued on the incoming side and the stream is then polled; a poll
 * takes in a waiting byte and may itself send a line, so the number and order of polls matter.
 * Outgoing text gathers in one string, so comparisons cover everything sent since the test began.
 */
#include "plotting/serialstream6470.h"

#include <gtest/gtest.h>

#include <string>

#include "plotting/fake_port_testing.h"
#include "plotting/plotters.h"
#include "plotting/serialparams.h"

namespace {

class SerialStreamTest : public ::testing::Test {
 protected:
  SerialStreamTest()
      : stream(SerialParams(1, 4800, 8, SerialParams::Odd, 2, 0),
               std::make_unique<FakePort>(line)) {}
  void Arrive(const std::string& s) {
    for (char c : s) line.in.push_back(static_cast<unsigned char>(c));
  }
  // One poll per byte that arrived, and one more: the answers as '0' and '1'.
  std::string Polls(const std::string& bytes) {
    Arrive(bytes);
    std::string answers;
    for (size_t i = 0; i <= bytes.size(); ++i) answers += stream ? '1' : '0';
    return answers;
  }
  // Declared before the stream, whose port is built on it: members are constructed in this order
  // and destroyed in reverse.
  FakeLine line;
  SerialStream6470 stream;
};

TEST_F(SerialStreamTest, OpensItsPortWithTheSettings) {
  EXPECT_EQ(line.opens, 1);
  EXPECT_EQ(line.opened.Port, 1);
  EXPECT_EQ(line.opened.BaudRate, 4800);
  EXPECT_EQ(line.opened.Par, SerialParams::Odd);
}

// A sixth character without a CR before it clears the status. In "xTTTT\r" that is the CR itself,
// so no reply is seen; in "TTTTTT\r" it is the last T, and the CR then forms a line of its own.
TEST_F(SerialStreamTest, StatusReceiver) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* answers;  // after each byte, then one more poll with nothing new
  } cases[] = {
      {"nothing yet", "", "0"},
      {"ready reply, and it holds", "TTTT\r", "000011"},
      {"one more byte after it", "TTTT\rX", "0000100"},
      {"five characters before the CR", "xTTTT\r", "0000000"},
      {"then a good one", "xTTTT\rTTTT\r", "000000000011"},
      {"six characters", "TTTTTT\rTTTT\r", "0000000000011"},
      {"short reply", "TT\r", "0000"},
      {"other text is ignored", "OK\rTTTT\r", "000000011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "X" left by the third case would otherwise become the first character of the next one.
    stream.DropStatus();
    line.in.clear();
    EXPECT_EQ(Polls(c.bytes), c.answers);
  }
  EXPECT_EQ(line.out, "");
}

TEST_F(SerialStreamTest, LineGoesOutFramedByLineFeedsAndSendingClearsTheStatus) {
  Polls("TTTT\r");
  ASSERT_EQ(static_cast<int>(stream), 1);
  stream << "PS;SO;SP1;MA200 400;DA600 400;DA600 800;PK;";
  EXPECT_EQ(line.out, "");  // collected, not sent
  // Sending wipes the ready status, so the answer is 0 although the plotter was ready just before.
  EXPECT_EQ(stream.Flush(), 0);
  EXPECT_EQ(line.out, "\nPS;SO;SP1;MA200 400;DA600 400#600 800;PK;\n");
  EXPECT_EQ(line.out.size(), 43u);
  EXPECT_EQ(static_cast<int>(stream), 0);
}

TEST_F(SerialStreamTest, RepeatRequestSendsTheSameLineAgain) {
  EXPECT_EQ(Polls("RRRR\r"), "000000");  // nothing sent yet: nothing to repeat
  EXPECT_EQ(line.out, "");

  stream.Send("SP1;MA0 0;");
  const std::string framed = "\nSP1;MA0 0;\n";
  ASSERT_EQ(line.out, framed);
  // The repeat goes out in the poll that takes the CR. The status is cleared first, or the extra
  // poll would find "RRRR" again and send another copy.
  EXPECT_EQ(Polls("RRRR\r"), "000000");
  EXPECT_EQ(line.out, framed + framed);
  EXPECT_EQ(Polls("TTTT\r"), "000011");
  EXPECT_EQ(line.out, framed + framed);
}

TEST_F(SerialStreamTest, LinesOfOneElementGoOutOneAHandshake) {
  Polls("TTTT\r");
  EXPECT_EQ(stream.Confirmed(), 0u);  // the plotter's first reply answers no line
  stream.Send("A;");
  stream.Send("B;");
  stream.Send("C;");  // three lines before the plotter answered the first
  EXPECT_EQ(line.out, "\nA;\n");
  EXPECT_EQ(stream.Held(), 2);
  EXPECT_EQ(Polls("TT"), "000");
  EXPECT_EQ(Polls("TT\r"), "0000");  // the reply to A; lets B; go
  EXPECT_EQ(line.out, "\nA;\n\nB;\n");
  EXPECT_EQ(stream.Confirmed(), 1u);
  // The repeat is of B;, the last line sent, not of C;, which is still held. It confirms nothing.
  EXPECT_EQ(Polls("RRRR\r"), "000000");
  EXPECT_EQ(line.out, "\nA;\n\nB;\n\nB;\n");
  EXPECT_EQ(stream.Confirmed(), 1u);
  EXPECT_EQ(Polls("TTTT\r"), "000000");
  EXPECT_EQ(line.out, "\nA;\n\nB;\n\nB;\n\nC;\n");
  EXPECT_EQ(Polls("TTTT\r"), "000011");
  EXPECT_EQ(stream.Held(), 0);
  EXPECT_EQ(stream.Confirmed(), 3u);  // the ready reply kept standing counts once
}

TEST_F(SerialStreamTest, NoWaitSendsWhatIsHeldAtOnce) {
  Polls("TTTT\r");
  stream.Send("A;");
  stream.Send("B;");
  stream.NoWait(1);
  EXPECT_EQ(line.out, "\nA;\n\nB;\n");
  // Goes straight out although A; and B; were never answered.
  stream.Send("PK;");
  EXPECT_EQ(line.out, "\nA;\n\nB;\n\nPK;\n");
}

TEST_F(SerialStreamTest, NoWaitIsReadyWithoutAPlotter) {
  EXPECT_EQ(static_cast<int>(stream), 0);
  stream.NoWait(1);
  EXPECT_EQ(static_cast<int>(stream), 1);
  stream.NoWait(0);
  EXPECT_EQ(static_cast<int>(stream), 0);
}

// Waiting for the reply to the closing line is the output run's, with a time-out.
TEST_F(SerialStreamTest, ClosingPlotterSendsTheLastLineWithoutWaiting) {
  Polls("TTTT\r");
  {
    Plotter6470 plotter(stream, Paper(0, 0, 420, 297, 1, 1, 1, 1), Coord(0, 0));
    ASSERT_EQ(static_cast<int>(plotter), 1);
    Arrive("TTTT\r");  // the plotter's reply to the closing line
  }
  EXPECT_EQ(line.out, "\nPS;SO;PK;\n");
  // Leftover bytes show that closing did not read on to the CR of the reply.
  EXPECT_FALSE(line.in.empty());
}

TEST_F(SerialStreamTest, LostPortEndsTheClosingWait) {
  line.failed = 1;
  EXPECT_TRUE(stream.Failed());
  { Plotter6470 plotter(stream, Paper(0, 0, 420, 297, 1, 1, 1, 1), Coord(0, 0)); }
  // The stream passes bytes to the port without asking whether it failed, so the closing line
  // still shows up here.
  EXPECT_EQ(line.out, "\nPS;SO;PK;\n");
}

}  // namespace
