/*
 * Feeds the protocol byte by byte and checks its answers and counters, first without injected
 * faults, then with repeats, junk, silence and hang-ups. The helper joins the actions into one
 * string, so the order of accepted lines and replies is compared along with their text. State
 * carries over between calls on one object, which lets a test follow a conversation step by step.
 * Start is called only where its own ready reply matters.
 */
#include "plotsim/protocol.h"

#include <gtest/gtest.h>

namespace {

// Feeds the bytes and tells what happened: replies as sent, accepted lines in
// brackets, and "HUP" for a hang-up.
std::string Feed(Protocol& p, const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    Protocol::Action a = p.Feed(static_cast<unsigned char>(c));
    // Line, reply, hang-up is the fixed order of the notation: a last line that gets no answer
    // reads "[B;]HUP".
    if (a.line) out += "[" + a.text + "]";
    out += a.reply;
    if (a.hangup) out += "HUP";
  }
  return out;
}

TEST(Protocol, AnswersEachFramedLine) {
  Protocol p({});
  EXPECT_EQ(p.Start().reply, "TTTT\r");
  EXPECT_EQ(Feed(p, "\nPS;SO;SP1;\n\nMA200 400;PK;\n"), "[PS;SO;SP1;]TTTT\r[MA200 400;PK;]TTTT\r");
  EXPECT_EQ(p.Stats().lines, 2);
  // The first frame has 12 bytes and the second 15, their LFs included.
  EXPECT_EQ(p.Stats().bytes, 27);
  // One from Start and one for each line.
  EXPECT_EQ(p.Stats().readies, 3);
  EXPECT_EQ(p.Stats().framingErrors, 0);
}

TEST(Protocol, AsksAgainForSpoiledFramesAndIgnoresStrayBytes) {
  struct Case {
    std::string bytes;
    const char* result;
    long errors;
  } cases[] = {
      {"\nPS;SO\n", "RRRR\r", 1},                          // no closing ";"
      {"\nPS;\rSO;\n", "RRRR\r", 1},                       // a control character
      {"\n" + std::string(135, ';') + "\n", "RRRR\r", 1},  // one character too long
      {"PS;SO;\n\nPK;\n", "[PK;]TTTT\r", 1},               // unframed, then a frame
      {"\n\n\nPK;\n", "[PK;]TTTT\r", 0},                   // empty frames resynchronise
      {"\n\xe9;\n", "RRRR\r", 1},
  };
  // A run of stray bytes is one error, so the unframed PS;SO; adds 1, not 6. The frame of 135 is
  // spoiled although the 134 characters kept end with ";".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Protocol p({});
    EXPECT_EQ(Feed(p, c.bytes), c.result);
    EXPECT_EQ(p.Stats().framingErrors, c.errors);
  }
  Protocol p({});
  // The longest line that is still accepted.
  std::string full(134, ';');
  EXPECT_EQ(Feed(p, "\n" + full + "\n"), "[" + full + "]TTTT\r");
}

TEST(Protocol, RepeatEveryNthLineAcceptsTheRepeat) {
  Faults f;
  f.repeatEvery = 2;
  Protocol p(f);
  EXPECT_EQ(Feed(p, "\nA;\n"), "[A;]TTTT\r");
  // With one line accepted, B would be the second: (1 + 1) % 2 is 0, so it is asked for again.
  // While a rejected line is remembered no new repeat is asked, so its second coming passes.
  EXPECT_EQ(Feed(p, "\nB;\n"), "RRRR\r");
  EXPECT_EQ(Feed(p, "\nB;\n"), "[B;]TTTT\r");
  EXPECT_EQ(Feed(p, "\nC;\n"), "[C;]TTTT\r");
  EXPECT_EQ(Feed(p, "\nD;\n"), "RRRR\r");
  EXPECT_EQ(Feed(p, "\nX;\n"), "[X;]TTTT\r");  // not the line asked for
  EXPECT_EQ(p.Stats().repeatsAsked, 2);
  EXPECT_EQ(p.Stats().repeatsDiffering, 1);
  EXPECT_EQ(p.Stats().lines, 4);

  f.repeatEvery = 1;
  // Every line is due here; only the remembered line keeps a repeat from being rejected in turn.
  Protocol every(f);
  EXPECT_EQ(Feed(every, "\nA;\n\nA;\n\nB;\n\nB;\n"), "RRRR\r[A;]TTTT\rRRRR\r[B;]TTTT\r");
}

TEST(Protocol, JunkComesBeforeTheReadyReplyAndEndsWithCarriageReturn) {
  Faults f;
  f.junkEvery = 1;
  Protocol p(f);
  std::string all = p.Start().reply;
  all += Feed(p, "\nA;\n\nB;\n\nC;\n\nD;\n\nE;\n\nF;\n");
  // Start's reply is the first of seven. The six junk texts are used in turn, so the seventh
  // reply, for F, takes ERR again: (7 - 1) % 6 is 0.
  EXPECT_EQ(all,
            "ERR\rTTTT\r[A;]xTTTT\rTTTT\r[B;]TTTTT\rTTTT\r[C;]RRRRR\rTTTT\r[D;]?\rTTTT\r"
            "[E;]RRR\rTTTT\r[F;]ERR\rTTTT\r");

  f.junkEvery = 2;
  Protocol second(f);
  all = second.Start().reply;
  all += Feed(second, "\nA;\n\nB;\n");
  // Reply 1 is Start's and plain, reply 2 for A carries the junk, reply 3 for B is plain again.
  EXPECT_EQ(all, "TTTT\r[A;]ERR\rTTTT\r[B;]TTTT\r");
}

TEST(Protocol, FallsSilentAfterNLines) {
  Faults f;
  f.silentAfter = 1;
  Protocol p(f);
  EXPECT_EQ(p.Start().reply, "TTTT\r");
  // B is accepted without an answer, and the spoiled frame after it gets no repeat request either.
  EXPECT_EQ(Feed(p, "\nA;\n\nB;\n\nbad\n"), "[A;]TTTT\r[B;]");
  EXPECT_FALSE(p.Answering());
  EXPECT_EQ(p.Ready(), "");

  f.silentAfter = 0;
  Protocol mute(f);
  EXPECT_EQ(mute.Start().reply, "");
  EXPECT_EQ(Feed(mute, "\nA;\n"), "[A;]");
}

TEST(Protocol, HangsUpAfterNLines) {
  Faults f;
  f.hangupAfter = 2;
  Protocol p(f);
  EXPECT_EQ(p.Start().reply, "TTTT\r");
  // After the hang-up C still counts as bytes received, but no frame is opened for it.
  EXPECT_EQ(Feed(p, "\nA;\n\nB;\n\nC;\n"), "[A;]TTTT\r[B;]HUP");
  EXPECT_FALSE(p.Answering());

  f.hangupAfter = 0;
  Protocol at_once(f);
  Protocol::Action a = at_once.Start();
  EXPECT_TRUE(a.hangup);
  EXPECT_EQ(a.reply, "");
}

TEST(Protocol, AHostThatLeavesDropsItsUnfinishedLine) {
  Protocol p({});
  EXPECT_EQ(Feed(p, "\nPS;SO"), "");
  // Without this the next LF would close the old frame as spoiled, and PK; would be taken for
  // stray bytes.
  p.PeerGone();
  EXPECT_EQ(p.Stats().framingErrors, 1);
  EXPECT_EQ(Feed(p, "\nPK;\n"), "[PK;]TTTT\r");
}

}  // namespace
