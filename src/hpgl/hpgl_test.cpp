/*
 * Tests the byte buffer that carries plot commands from the interpreter to the replay, and the log
 * for its messages. Texts go through run(), which replays the buffer after each instruction, or a
 * test writes raw bytes itself and calls replay_buffer. Buffer and log are shared by the whole
 * process, so tests that write raw bytes call clean_cmd_buf first, and a log stream is detached
 * before it is closed.
 */
#include "hpgl/hpgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hpgl/lo_hpgl.h"

#include "hpgl/hpgl_testing.h"

using hpgl_testing::Rec;
using hpgl_testing::Replay;
using hpgl_testing::replay_buffer;
using hpgl_testing::run;

namespace {

TEST(CmdBuf, InstructionWithoutDrawingReplaysNothing) {
  auto r = run("SC0,100,0,100;");
  ASSERT_EQ(r.per_cmd.size(), 1u);
  EXPECT_TRUE(r.per_cmd[0].empty());
  EXPECT_EQ(cmd_buf_used(), 0u);
}

TEST(CmdBuf, EachInstructionFillsItsOwnBuffer) {
  auto r = run("SP3;PD100,200;");
  ASSERT_EQ(r.per_cmd.size(), 2u);
  ASSERT_EQ(r.per_cmd[0].size(), 1u);
  EXPECT_EQ(r.per_cmd[0][0].op, 'S');
  EXPECT_EQ(r.per_cmd[0][0].pen, 3);
  ASSERT_EQ(r.per_cmd[1].size(), 1u);
  EXPECT_EQ(Replay::text(r.per_cmd[1][0]), "D100,200");
}

TEST(CmdBuf, GrowsPastOneChunkAndKeepsOrder) {
  // 0.5 degree chords: 720 points, far beyond 1024 bytes.
  auto recs = run("PA0,0;CI1000,0.5;").per_cmd[1];
  // The move to the start, 719 chord points and the point back at the start.
  ASSERT_EQ(recs.size(), 721u);
  EXPECT_EQ(Replay::text(recs[0]), "M1000,0");
  for (std::size_t i = 1; i < recs.size(); ++i) {
    // Record 0 is the move to the start, so the index is also the chord count: record 1 lies at
    // 0.5 degrees and record 720 at 360.
    double phi = 0.5 * 0.017453292519943295 * i;
    EXPECT_NEAR(recs[i].x, 1000 * std::cos(phi), 1e-6) << i;
    EXPECT_NEAR(recs[i].y, 1000 * std::sin(phi), 1e-6) << i;
  }
}

TEST(CmdBuf, ReplaysTheSameBufferTwice) {
  char text[] = "PA0,0;PD10,10,20,0;";
  std::FILE* in = fmemopen(text, sizeof text - 1, "r");
  initialize_hpgl();
  prepare_hpgl_cmd(in);
  // The second call clears the buffer before it reads PD. The move from PA0,0 still shows up there
  // because it was held back until a stroke needed it.
  prepare_hpgl_cmd(in);
  std::fclose(in);
  // A point record takes 17 bytes: the opcode and two coordinates of 8 bytes.
  EXPECT_EQ(cmd_buf_used(), 3u * 17);  // the deferred move and two strokes
  auto a = replay_buffer();
  auto b = replay_buffer();
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(Replay::text(a[i]), Replay::text(b[i]));
}

TEST(CmdBuf, PenByteIsSigned) {
  clean_cmd_buf();
  PlotCmd_to_tmpfile(SET_PEN);
  // 0xFD is 253 as a plain byte and 253 - 256 = -3 as a signed one, the form in which SP writes a
  // negative pen.
  PlotByte_to_tmpfile(0xFD);
  auto v = replay_buffer();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].pen, -3);
}

TEST(CmdBuf, DamagedBufferStopsTheReplay) {
  HPGL_Pt p{1, 2};
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;  // appended after one good MOVE_TO
    std::size_t replayed;
  };
  // The good move in front is replayed in every case, since damage is noticed only when the replay
  // gets to it.
  const Case cases[] = {
      {"unknown opcode", {5, 1}, 1},
      {"opcode above 127", {0xFF}, 1},
      {"point record cut short", {DRAW_TO, 0, 0, 0}, 1},
      {"pen record cut short", {SET_PEN}, 1},
      {"NOP is accepted", {NOP, NOP}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clean_cmd_buf();
    PlotCmd_to_tmpfile(MOVE_TO);
    HPGL_Pt_to_tmpfile(&p);
    for (unsigned char b : c.bytes) add_piece(&b, 1);
    int result = -1;
    auto v = replay_buffer(&result);
    EXPECT_EQ(v.size(), c.replayed);
    EXPECT_EQ(result, std::string(c.name) == "NOP is accepted" ? 0 : 1);
  }
}

TEST(CmdBuf, RefusesToGrowBeyondItsBound) {
  clean_cmd_buf();
  // NOP bytes fill the buffer without drawing, so the full buffer still replays with result 0. The
  // exact size check below needs a block size that divides kMaxCmdBuf, and a refused block that
  // leaves the buffer unchanged.
  std::vector<unsigned char> block(1 << 20, NOP);
  int last = 0;
  for (std::size_t i = 0; i <= kMaxCmdBuf / block.size() && last == 0; ++i)
    last = add_piece(block.data(), block.size());
  EXPECT_EQ(last, 2);
  EXPECT_EQ(cmd_buf_used(), kMaxCmdBuf);
  int result = -1;
  replay_buffer(&result);
  EXPECT_EQ(result, 0);
  clean_cmd_buf();
}

TEST(Log, SilentUntilAStreamIsSet) {
  init_hpgl_log(nullptr);
  EXPECT_EQ(hpgl_log("x%d\n", 1), 200);
  // run() sets a log; SP9 still selects pen 1 without one.
  auto r = run("SP9;");
  EXPECT_EQ(r.log, "Illegal pen number 9: replaced by 1\n");
  EXPECT_EQ(r.per_cmd[0][0].pen, 1);
}

// Runs the text with a log of its own and ends the run there.
std::string log_of_run(const std::string& text) {
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* log = open_memstream(&buf, &len);
  init_hpgl_log(log);
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  initialize_hpgl();
  while (prepare_hpgl_cmd(in) != -1) clean_cmd_buf();
  std::fclose(in);
  // The summary of suppressed messages is written here, so the log stream must still be set and
  // open.
  finish_hpgl_log();
  init_hpgl_log(nullptr);
  std::fclose(log);
  // The memory stream's buffer and length are final once fclose has run; the caller has to free
  // the buffer.
  std::string out(buf, len);
  std::free(buf);
  return out;
}

TEST(Log, EachMessageIsShownTenTimesAndTheRestCounted) {
  std::string text = "SP1;";
  // Pens 9 to 33 give 25 messages of one format: ten are shown and 15 counted, although their
  // numbers differ. The summary quotes the tenth, pen 18.
  for (int i = 0; i < 25; ++i) text += "SP" + std::to_string(9 + i) + ";PA1;";
  text += "LT9;";
  std::string expected;
  // The parameter errors have no line feed of their own; the summary starts a line.
  for (int i = 0; i < 10; ++i)
    expected += "Illegal pen number " + std::to_string(9 + i) + ": replaced by " +
                std::to_string((9 + i) % 8) + "\nHPGL command error (PA): No second parameter";
  expected +=
      "Illegal line type:\t9\n"
      "15 more like this not shown: Illegal pen number 18: replaced by 2\n"
      "15 more like this not shown: HPGL command error (PA): No second parameter\n";
  EXPECT_EQ(log_of_run(text), expected);
  // A new run counts afresh.
  EXPECT_EQ(log_of_run("SP9;"), "Illegal pen number 9: replaced by 1\n");
}

TEST(Log, BytesOutsidePrintableAsciiAreShownAsCodes) {
  // Room for the longest form, a backslash, "x", two hex digits and the closing NUL.
  char buf[5];
  EXPECT_STREQ(shown_byte('A', buf), "A");
  EXPECT_STREQ(shown_byte(0x9B, buf), "\\x9b");
  EXPECT_STREQ(shown_byte(0x1B, buf), "\\x1b");
  EXPECT_STREQ(shown_byte(0x7F, buf), "\\x7f");
  EXPECT_STREQ(shown_byte('\t', buf), "\t");
}

}  // namespace
