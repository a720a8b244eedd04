/*
 * Checks how commands written by character, number or whole point become plotter lines, and how
 * those lines and plain text reach a sink or a file. The command tests write into a LineRecorder,
 * call Flush to push out the line still being assembled, and compare the lines recorded with
 * literal text. The file tests go through real paths and devices, because stdio's buffering
 * decides when a write error becomes visible.
 */
#include "plotting/streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "plotting/line_recorder_testing.h"

namespace {

// Collects characters in a string.
class StringSink : public OutStream {
 public:
  std::string text;
  // Answered as readiness; a test sets it to 0 to play a sink that takes no more.
  int ready = 1;
  using OutStream::operator<<;
  // Write is not overridden, so texts and whole lines also arrive here one character at a time
  // through the base class.
  OutStream& operator<<(char c) override {
    text += c;
    return *this;
  }
  operator int() override { return ready; }
  int Close() override { return 1; }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The process id keeps test processes running at the same time from writing to each other's file.
std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + "/" + name + "." + std::to_string(getpid());
}

// The separator is added here, so an empty string in the list makes an empty command.
void Write(Stream6470& s, const std::vector<std::string>& commands) {
  for (auto& c : commands) s << c.c_str() << ';';
}

TEST(OutStream, FormatsNumbersAsPrintf) {
  for (long n : {0L, 7L, -7L, 8400L, -5940L, 123456789L, LONG_MAX, LONG_MIN}) {
    StringSink sink;
    sink << n;
    char want[32];
    std::snprintf(want, sizeof want, "%ld", n);
    EXPECT_EQ(sink.text, want);
  }
  StringSink sink;
  sink << "MA" << 200L << ' ' << 400L;
  EXPECT_EQ(sink.text, "MA200 400");
}

// A point command written whole makes the lines its pieces make: numbers of every
// length, "#" repeats, full lines, and behind a command begun piece by piece.
TEST(Stream6470, CommandWritesWhatItsPiecesWrite) {
  const long values[] = {0,     5,      -5,    9,      10,        99,       100,     -100,
                         999,   1000,   -5940, 8400,   9999,      10000,    99999,   100000,
                         -9999, -10000, 99999999, 100000000, 123456789, LONG_MAX, LONG_MIN};
  LineRecorder whole, pieces;
  unsigned k = 0;
  for (int round = 0; round < 40; ++round) {
    for (long x : values) {
      const long y = values[k++ % std::size(values)];
      const char* mnemonic = (k % 7 == 0) ? "MA" : "DA";
      whole.Command(mnemonic, x, y);
      pieces << mnemonic << x << ' ' << y << ';';
    }
    // One pending character sends Command down its piecewise path: "S", then "P2" with 1 and 2,
    // ends as the command "SP21 2".
    whole << "S";
    pieces << "S";
    whole.Command("P2", 1, 2);
    pieces << "P2" << 1L << ' ' << 2L << ';';
  }
  whole.Flush();
  pieces.Flush();
  // Makes sure that many lines were broken for fullness, so the comparison covers line breaks too.
  EXPECT_GT(whole.lines.size(), 20u);
  EXPECT_EQ(whole.All(), pieces.All());
}

TEST(Stream6470, JoinsCommandsIntoOneLine) {
  LineRecorder s;
  s << "PS;"
    << "SO;"
    << "SP" << 1L << ';' << "MA" << 200L << ' ' << 400L << ';';
  s << "DA600 400;DA600 800;PK;";
  EXPECT_TRUE(s.lines.empty());
  EXPECT_EQ(s.Flush(), 1);
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0], "PS;SO;SP1;MA200 400;DA600 400#600 800;PK;");
}

// Blanks after a mnemonic go only when it merges into "#": a first "DA 600 800" keeps its blank, a
// repeated one loses it. A repeat without arguments still leaves its "#".
TEST(Stream6470, MergesRepeatedMnemonics) {
  struct Case {
    std::vector<std::string> commands;
    const char* line;
  } cases[] = {
      {{"SP1", "SP2"}, "SP1#2;"},
      {{"ma200 400"}, "MA200 400;"},
      {{"ma200 400", "MA1 2"}, "MA200 400#1 2;"},
      {{"DA600 400", "DA 600 800"}, "DA600 400#600 800;"},
      {{"DA600 400", "da\t\r\n 1 2"}, "DA600 400#1 2;"},
      {{"DA 600 800"}, "DA 600 800;"},
      {{"DA1 2", "MA3 4", "DA5 6"}, "DA1 2;MA3 4;DA5 6;"},
      {{"pk", "PK"}, "PK#;"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    LineRecorder s;
    Write(s, c.commands);
    s.Flush();
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0], c.line);
  }
}

// A line of `used` characters whose last command is "DA".
std::string Filler(int used) { return "XX" + std::string(used - 2 - 11, 'a'); }

TEST(Stream6470, StartsANewLineWhenACommandDoesNotFit) {
  LineRecorder s;
  // The filler takes 120 - 11 = 109 characters; ";DA00 12345" adds the other 11.
  Write(s, {Filler(120), "DA00 12345"});  // 120 characters
  Write(s, {"DA1234 5678"});              // 120 + 9 + 1 = 130: merged
  EXPECT_TRUE(s.lines.empty());
  Write(s, {"DA2345 6789"});  // 130 + 9 + 1 = 140: new line
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0].size(), 131u);
  EXPECT_EQ(s.lines[0].substr(107), "aa;DA00 12345#1234 5678;");
  s.Flush();
  ASSERT_EQ(s.lines.size(), 2u);
  // A "#" needs a mnemonic before it on the same line, so the command that opens a new line is
  // written out in full.
  EXPECT_EQ(s.lines[1], "DA2345 6789;");
}

TEST(Stream6470, FitsUpTo133CharactersBeforeTheFinalSeparator) {
  struct Case {
    int used;
    const char* next;
    size_t first;  // length of the first line sent
  } cases[] = {
      {123, "DA1234 5678", 134},  // merge: 123 + 9 + 1 = 133
      {124, "DA1234 5678", 125},  // 134: does not fit
      {123, "MA123 567", 134},    // new mnemonic: 123 + 9 + 1 = 133
      {124, "MA123 567", 125},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.used) + " " + c.next);
    LineRecorder s;
    Write(s, {Filler(c.used), "DA00 12345", c.next});
    s.Flush();
    ASSERT_FALSE(s.lines.empty());
    EXPECT_EQ(s.lines[0].size(), c.first);
    for (auto& line : s.lines) {
      EXPECT_LE(line.size(), 134u);
      EXPECT_EQ(line.back(), ';');
      EXPECT_NE(line.front(), '#');
    }
  }
}

// Flush empties the line buffer but not the command buffer: "MA1" stays pending across it and "0
// 20;" completes it.
TEST(Stream6470, FlushSendsEvenAnEmptyLineAndKeepsAnUnfinishedCommand) {
  LineRecorder s;
  EXPECT_EQ(s.Flush(), 1);
  s << "MA1";
  s.Flush();
  s << "0 20;";
  s.Flush();
  EXPECT_EQ(s.lines, (std::vector<std::string>{";", ";", "MA10 20;"}));
}

TEST(Stream6470, DropsCommandsThatCannotBeStoredSafely) {
  const std::string longest = "DA" + std::string(Stream6470::kMaxCommand - 2, '1');
  LineRecorder s;
  // Refused commands leave the last mnemonic alone and add no separator, so "DA3 4" follows "MA1
  // 2" directly.
  Write(s, {"MA1 2", "DA" + std::string(500, '9'), "", "P", "DA3 4"});
  s.Flush();
  // The longest command has 132 characters. One more is still stored, and that 133rd character is
  // how EndCommand tells a command that is too long from one that just fits.
  Write(s, {longest, longest + "1"});
  s << "DA";
  // Numbers take their own path into the command, which must cut at the same limit: 2 + 20 * 11 =
  // 222 characters are offered and 133 kept, so the command is refused.
  for (int i = 0; i < 20; ++i) s << 1234567890L << ' ';
  // No Flush is needed before this: the line already holds 132 characters, so "MA5 6" pushes it
  // out and starts the next.
  s << ';' << "MA" << 5L << ' ' << 6L << ';';
  s.Flush();
  ASSERT_EQ(s.lines.size(), 3u);
  EXPECT_EQ(s.lines[0], "MA1 2;DA3 4;");
  EXPECT_EQ(s.lines[1], longest + ";");
  EXPECT_EQ(s.lines[2], "MA5 6;");
}

TEST(Stream6470, WritesNumbersIntoTheCommandAsPrintf) {
  for (long n : {0L, 9L, 10L, -1L, -10L, 99999L, 1000000L, LONG_MAX, LONG_MIN}) {
    // Negated without overflow: LONG_MIN stays LONG_MIN.
    const long m = static_cast<long>(0UL - static_cast<unsigned long>(n));
    LineRecorder s;
    s << "MA" << n << ' ' << m << ';';
    s.Flush();
    char want[64];
    std::snprintf(want, sizeof want, "MA%ld %ld;", n, m);
    EXPECT_EQ(s.lines, std::vector<std::string>{want}) << n;
  }
}

TEST(Stream6470, KeepsANumberThatJustFillsTheLongestCommand) {
  // The head is 127 characters long, which leaves room for five: 12345 and -1234 fit, while 123456
  // and -12345 make 133 and the whole command is dropped. The sign counts as a character.
  const std::string head = "DA" + std::string(Stream6470::kMaxCommand - 2 - 5, '1');
  LineRecorder s;
  s << head.c_str() << 12345L << ';' << head.c_str() << 123456L << ';';
  s << head.c_str() << -1234L << ';' << head.c_str() << -12345L << ';';
  s.Flush();
  EXPECT_EQ(s.lines, (std::vector<std::string>{head + "12345;", head + "-1234;"}));
}

TEST(Stream6470, EndsACommandAtANulWrittenIntoIt) {
  LineRecorder s;
  // The text after the NUL is lost up to the next ";", so "99" vanishes. 'D' before a NUL leaves a
  // command of one character, which is dropped along with "A5 6".
  s << "MA1 2" << '\0' << "99;"
    << "MA3 4;" << 'D' << '\0' << "A5 6;"
    << "DA7 8;";
  s.Flush();
  EXPECT_EQ(s.lines, std::vector<std::string>{"MA1 2#3 4;DA7 8;"});
}

TEST(FileStream6470, WritesLinesWithCrLf) {
  StringSink sink;
  FileStream6470 s(sink);
  s << "PS;SO;";
  s.Flush();
  s << "PK;";
  EXPECT_EQ(s.Flush(), 1);
  EXPECT_EQ(sink.text, "PS;SO;\r\nPK;\r\n");
  sink.ready = 0;
  EXPECT_EQ(int(s), 0);
  // Send answers 1 even now; only the conversion to int passes on the sink's state.
  EXPECT_EQ(s.Send("PK;"), 1);
}

TEST(FileStream6470, CloseAnswersNotReadyForAFailedFile) {
  {
    OutStreamFile file("/nonexistent-dir/x.647");
    FileStream6470 s(file);
    EXPECT_EQ(int(file), 0);
    EXPECT_EQ(int(s), 0);
    EXPECT_EQ(s.Failed(), 1);
    // With no file open the characters are discarded, and Close still has to answer 0.
    s << "PS;SO;PK;";
    EXPECT_EQ(s.Close(), 0);
  }
  {
    OutStreamFile file("/dev/full");
    FileStream6470 s(file);
    EXPECT_EQ(int(s), 1);
    s << "PS;SO;PK;";
    // The device opens normally and refuses the data only when stdio flushes it; Close syncs
    // before it asks for readiness, so the error shows here.
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.Failed(), 1);
  }
  const std::string path = TempPath("close.647");
  {
    OutStreamFile file(path.c_str());
    FileStream6470 s(file);
    s << "PS;SO;PK;";
    EXPECT_EQ(s.Close(), 1);
  }
  // Read after the block, whose end closes the file through its destructor.
  EXPECT_EQ(ReadFile(path), "PS;SO;PK;\r\n");
  std::remove(path.c_str());
}

TEST(OutStreamFile, WritesBytesAndClosesOnce) {
  const std::string path = TempPath("out");
  {
    OutStreamFile file(path.c_str());
    ASSERT_EQ(int(file), 1);
    EXPECT_EQ(file.Failed(), 0);
    file << "ab" << 12L << 'c';
    file.Write("\r\n", 2);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(int(file), 0);
    // Output after Close is ignored, and the second Close answers 0 because no file is open any
    // more.
    file << 'z';
    EXPECT_EQ(file.Close(), 0);
  }
  EXPECT_EQ(ReadFile(path), "ab12c\r\n");
  std::remove(path.c_str());
}

TEST(OutStreamFile, FullDeviceFailsAtTheLatestOnSync) {
  OutStreamFile file("/dev/full");
  ASSERT_EQ(int(file), 1);
  file << "PS;SO;PK;";
  file.Sync();
  EXPECT_EQ(int(file), 0);
  EXPECT_EQ(file.Failed(), 1);
  // The earlier write error is remembered, so Close reports failure even if closing itself
  // succeeds.
  EXPECT_EQ(file.Close(), 0);
}

}  // namespace
