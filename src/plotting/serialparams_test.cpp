/*
 * Checks how SerialParams parses a settings text, judges its numbers, and prints itself. The
 * parsing tests start from the same distinctive old values, assign a text, then compare the result
 * code and the fields, because a rejected text can still have changed some of them. The printing
 * tests read the object through its conversion to a C string, whose buffer is static, so a result
 * that must outlast the next conversion has to be copied.
 */
#include "plotting/serialparams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Distinct old values, so that a field left alone is seen.
SerialParams Old() { return SerialParams(3, 2400, 7, SerialParams::Odd, 2, 5); }

struct Fields {
  unsigned port, baud, size;
  SerialParams::Parity par;
  unsigned stop;
};

void ExpectFields(const SerialParams& s, const Fields& f) {
  EXPECT_EQ(s.Port, f.port);
  EXPECT_EQ(s.BaudRate, f.baud);
  EXPECT_EQ(s.ByteSize, f.size);
  EXPECT_EQ(s.Par, f.par);
  EXPECT_EQ(s.StopBits, f.stop);
  // The text form has no checksum field, so parsing must leave the 5 from Old() alone; objects
  // passed here have to start from Old().
  EXPECT_EQ(s.CkSum, 5);
}

TEST(SerialParams, ConstructorTakesParityBeforeStopBits) {
  SerialParams s(1, 9600, 7, SerialParams::Even, 1, -1);
  EXPECT_EQ(s.Port, 1);
  EXPECT_EQ(s.BaudRate, 9600);
  EXPECT_EQ(s.ByteSize, 7);
  EXPECT_EQ(s.Par, SerialParams::Even);
  EXPECT_EQ(s.StopBits, 1);
  EXPECT_EQ(s.CkSum, -1);
  EXPECT_STREQ(s, "COM2:9600,7,e,1");
}

// "9" shows the order: 9 - 1 = 8 is stored, then fails the limit of 7, so the result is 0 with
// port 8. Parity is the exception: an unknown letter is rejected before storing, so "x" leaves Odd
// in place.
TEST(SerialParams, TextIsAppliedFieldByFieldAndCheckedAfterStoring) {
  using P = SerialParams;
  struct Case {
    const char* text;
    int result;
    Fields after;
  } cases[] = {
      {"1,9600,8,n,1", 1, {0, 9600, 8, P::None, 1}},
      {"COM2:4800,7,e,1", 1, {1, 4800, 7, P::Even, 1}},
      {"com2:4800,7,E,1", 1, {1, 4800, 7, P::Even, 1}},
      {"cOm1,1200,8,O,2", 1, {0, 1200, 8, P::Odd, 2}},
      {"3", 1, {2, 2400, 7, P::Odd, 2}},
      {",1200", 1, {3, 1200, 7, P::Odd, 2}},
      {":1200", 1, {3, 1200, 7, P::Odd, 2}},
      {"COM:9600", 1, {3, 9600, 7, P::Odd, 2}},
      {"2,,8", 1, {1, 2400, 8, P::Odd, 2}},
      {",,,n", 1, {3, 2400, 7, P::None, 2}},
      {"9", 0, {8, 2400, 7, P::Odd, 2}},
      {"0", 0, {65535, 2400, 7, P::Odd, 2}},
      {"", 0, {65535, 2400, 7, P::Odd, 2}},
      {"com", 0, {65535, 2400, 7, P::Odd, 2}},
      {"x,9600", 0, {65535, 2400, 7, P::Odd, 2}},
      {"-1", 0, {65534, 2400, 7, P::Odd, 2}},
      {"9,9600", 0, {8, 2400, 7, P::Odd, 2}},  // later fields untouched
      {"1,9601", 0, {0, 9601, 7, P::Odd, 2}},
      {"1,9600,9", 0, {0, 9600, 9, P::Odd, 2}},
      {"1,9600,8,even,2", 1, {0, 9600, 8, P::Even, 2}},
      {"1,9600,8,x", 0, {0, 9600, 8, P::Odd, 2}},
      {"1,9600,8,x,1", 0, {0, 9600, 8, P::Odd, 2}},
      {"1,9600,8,n,3", 0, {0, 9600, 8, P::None, 3}},
      {"1,9600,8,n,", 1, {0, 9600, 8, P::None, 2}},
      {"1,9600,8,n,,", 1, {0, 9600, 8, P::None, 2}},
      // Leading blanks and a sign; anything after the digits up to "," is ignored.
      {" +2 ports, 4800 baud,8x,e", 1, {1, 4800, 8, P::Even, 2}},
      {"2x:1200", 1, {1, 1200, 7, P::Odd, 2}},
      // Only "," separates the fields after the speed.
      {"1:9600:8", 1, {0, 9600, 7, P::Odd, 2}},
      // Numbers are read in 32 bits and kept in 16: 75136 is 9600 + 65536.
      {"1,75136", 1, {0, 9600, 7, P::Odd, 2}},
      {"65537", 1, {0, 2400, 7, P::Odd, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh object per case, since even a rejected text may leave changed fields behind.
    SerialParams s = Old();
    // This assignment returns the int result of parsing, not a reference to the object.
    EXPECT_EQ(s = c.text, c.result);
    ExpectFields(s, c.after);
  }
}

// The port is judged after subtracting one, so "65536" fits as 65535 and "65537" does not. Fitting
// is not acceptance: operator= still rejects "65536" as a port above 7. The parity field is
// skipped, so its long digit string passes.
TEST(SerialParams, NumbersThatWouldWrapIntoAnotherValueDoNotFit) {
  struct Case {
    const char* text;
    bool fits;
  } cases[] = {
      {"2,9600,7,e,1", true}, {"65536", true},     {"0", true},
      {"-32767", false},      {"-1", false},       {"-0", true},
      {"65537", false},       {"4294967297", false},
      {"com99999", false},    {"1,75136", false},  {"1,9600,65543", false},
      {"1,9600,8,n,65538", false},                 {"1,9600,8,99999999999,1", true},
      {"1,,,,-40000", false}, {"x,y", true},       {",1200", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SerialParams::NumbersFit(c.text), c.fits);
  }
}

TEST(SerialParams, NullTextIsRejectedWithoutChange) {
  SerialParams s = Old();
  EXPECT_EQ(s = static_cast<const char*>(nullptr), 0);
  ExpectFields(s, {3, 2400, 7, SerialParams::Odd, 2});
}

TEST(SerialParams, TextFormRoundTripsAndShowsAnyPortAsOneCharacter) {
  SerialParams s = Old();
  ASSERT_EQ(s = "1,9600,8,n,1", 1);
  EXPECT_STREQ(s, "COM1:9600,8,n,1");
  // Rejected, but port 8 is already stored, and 8 + '1' prints as '9'.
  s = "9";
  EXPECT_STREQ(s, "COM9:9600,8,n,1");
  s.Par = static_cast<SerialParams::Parity>(7);
  EXPECT_EQ(s.ParityChar(), 'o');
  s.Port = 65535;  // 65535 + '1' kept in a character is '0'
  // The widest values give 24 characters plus the terminator, within the 32-byte buffer.
  s.BaudRate = s.ByteSize = s.StopBits = 65535;
  EXPECT_STREQ(s, "COM0:65535,65535,o,65535");
}

TEST(SerialParams, ConversionsShareOneBuffer) {
  SerialParams a(0, 1200, 8, SerialParams::None, 1, 0);
  SerialParams b(3, 4800, 7, SerialParams::Odd, 2, 0);
  const char* first = a;
  std::string saved = first;
  const char* second = b;
  // Compares addresses, not text: both conversions return the same buffer, so first now reads as
  // b.
  EXPECT_EQ(first, second);
  EXPECT_EQ(saved, "COM1:1200,8,n,1");
  EXPECT_STREQ(first, "COM4:4800,7,o,2");
}

}  // namespace
