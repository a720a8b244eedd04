/*
 * Sends thirteen lines, twelve of them faulty, through a sheet and compares the record file and
 * the log with the texts expected.
 */
#include "plotsim/sheet.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

std::string Contents(FILE* f) {
  // The log was just written through this stream; going back to the start is also what permits
  // reading it.
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

TEST(Sheet, RecordsEveryLineAndTellsOnlyTheFirstFaults) {
  char name[] = "/tmp/plotsim-sheet-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // Only the name is needed, as Record opens the file itself.
  close(fd);
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  {
    Sheet sheet(log);
    ASSERT_EQ(sheet.Record(name), 0);
    sheet.Line("PS;SO;SP1;DA10 10;");
    for (int i = 0; i < 11; i++) sheet.Line("QQ;");
    sheet.Line("XX;YY;PK;");
    // Eleven from the QQ lines and two from the last line, whose PK is good.
    EXPECT_EQ(sheet.FaultyCommands(), 13);
    EXPECT_EQ(sheet.Plotter().Strokes(), 1);
    EXPECT_EQ(sheet.Finish(), 0);
  }
  std::string expected = "PS;SO;SP1;DA10 10;\r\n";
  for (int i = 0; i < 11; i++) expected += "QQ;\r\n";
  expected += "XX;YY;PK;\r\n";
  std::ifstream in(name, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), expected);
  unlink(name);

  std::string told;
  for (int i = 2; i <= 11; i++)
    told += "plotsim: line " + std::to_string(i) + ": \"QQ\": unknown command\n";
  told += "plotsim: further faulty commands are only counted\n";
  EXPECT_EQ(Contents(log), told);
  std::fclose(log);
}

}  // namespace
